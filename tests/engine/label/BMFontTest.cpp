/*
 * Feeds BMFont::parse font descriptions held in strings and checks the font it returns together
 * with the log lines it writes. Two outcomes are kept apart: trouble in the common or page records
 * gives an empty optional, while a broken char or kerning record is dropped and the rest of the
 * font stays usable. Either way the parse costs one log line, however many records were bad.
 * LogCapture gathers those lines, so it has to be constructed before the parse it watches.
 */
#include "FontFixture.h"

#include "engine/base/Log.h"
#include "engine/label/BMFont.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        // The lambda captures `this`, so the object must keep its address while the sink is
        // registered; the mutex member already rules out copying and moving.
        m_Sink = addLogSink([this](LogLevel, const std::string& line) {
            std::lock_guard lock(m_Mutex);
            m_Lines.push_back(line);
        });
    }
    // Unregisters in the destructor body, which runs before the members are destroyed, so the
    // mutex and the vector still exist when the sink goes.
    ~LogCapture() { removeLogSink(m_Sink); }
    // Returns a copy made under the lock, so a test can index the lines without holding the mutex.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Lines;
    }

private:
    int m_Sink = 0;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

} // namespace

TEST(BMFont, ReadsEveryRecordOfATwoPageFont)
{
    // CRLF endings, a quoted face with a space, a negative size, a glyph on the second page.
    const std::string text =
        "info face=\"Game Sans\" size=-32 bold=0 charset=\"\" padding=0,0,0,0\r\n"
        "common lineHeight=38 base=30 scaleW=256 scaleH=128 pages=2 packed=0\r\n"
        "page id=0 file=\"latin.png\"\r\n"
        "page id=1 file=\"cjk page.png\"\r\n"
        "chars count=2\r\n"
        "char id=65   x=3 y=4 width=20 height=25 xoffset=-1 yoffset=6 xadvance=19 page=0 chnl=15\r\n"
        "char id=20320 x=0 y=0 width=30 height=30 xoffset=1 yoffset=2 xadvance=32 page=1 chnl=15\r\n"
        "kernings count=1\r\n"
        "kerning first=65 second=20320 amount=-2\r\n";
    const std::optional<BMFont> font = BMFont::parse(text, "two-page.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFace(), "Game Sans");
    // The record says -32; the getter reports the magnitude.
    EXPECT_EQ(font->getFontSize(), 32);
    EXPECT_EQ(font->getLineHeight(), 38);
    EXPECT_EQ(font->getBase(), 30);
    EXPECT_EQ(font->getScaleW(), 256);
    EXPECT_EQ(font->getScaleH(), 128);
    EXPECT_EQ(font->getPageFiles(), (std::vector<std::string>{"latin.png", "cjk page.png"}));

    const BMFontGlyph* a = font->findGlyph(U'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 3);
    EXPECT_EQ(a->y, 4);
    EXPECT_EQ(a->width, 20);
    EXPECT_EQ(a->height, 25);
    EXPECT_EQ(a->xOffset, -1);
    EXPECT_EQ(a->yOffset, 6);
    EXPECT_EQ(a->xAdvance, 19);
    EXPECT_EQ(a->page, 0);
    // U'你' is code point 20320, the id of the second char record.
    const BMFontGlyph* ni = font->findGlyph(U'你');
    ASSERT_NE(ni, nullptr);
    EXPECT_EQ(ni->page, 1);
    EXPECT_EQ(font->findGlyph(U'B'), nullptr);

    EXPECT_EQ(font->getKerning(U'A', U'你'), -2);
    EXPECT_EQ(font->getKerning(U'你', U'A'), 0); // pairs are ordered
}

TEST(BMFont, RejectsFilesItCannotUse)
{
    const std::string common = "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n";
    const std::string page = "page id=0 file=\"p.png\"\n";
    const std::string glyph = "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n";
    const struct {
        const char* name;
        // A std::string, since the binary case contains zero bytes; its explicit length of 8 keeps
        // the three that a C string would cut off.
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary format", std::string("BMF\x03\x01\x00\x00\x00", 8)},
        {"no common record", "info face=\"x\" size=20\n" + page + glyph},
        {"no line height", "common base=16 pages=1\n" + page + glyph},
        {"unreadable line height", "common lineHeight=twenty base=16 pages=1\n" + page + glyph},
        {"no page", common + glyph},
        {"page without file", common + "page id=0\n" + glyph},
        {"page id not a number", common + "page id=x file=\"p.png\"\n" + glyph},
        {"page listed twice", common + page + page + glyph},
        {"gap in the pages", common + "page id=1 file=\"p.png\"\n" + glyph},
    };
    // Each case spoils one thing in an otherwise usable font. In the last one pages=1 allows only
    // id 0, but the record supplies id 1, so page 0 has no file.
    for (const auto& c : cases) {
        // A fresh capture for each case, so the count of 1 below covers that parse alone.
        LogCapture log;
        EXPECT_FALSE(BMFont::parse(c.text, "bad.fnt")) << c.name;
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find("[bad.fnt]"), std::string::npos) << c.name << ": " << lines[0];
    }
}

TEST(BMFont, SkipsBrokenCharAndKerningRecordsWithOneLine)
{
    const std::string text = "common lineHeight=20 base=16 pages=1\n"
                             "page id=0 file=\"p.png\"\n"
                             "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n"
                             "char x=10 y=0 width=8 height=8 xadvance=9\n"              // no id
                             "char id=6x7 x=10 y=0 width=8 height=8 xadvance=9\n"       // id not a number
                             "char id=67 x=10 y=0 width=8 height=8 xadvance=9 page=3\n" // no such page
                             "char id=68 x=-4 y=0 width=8 height=8 xadvance=9\n"        // off the page
                             "kerning first=65 second=66\n"                             // no amount
                             "kerning first=65 second=65 amount=-1\n";
    LogCapture log;
    const std::optional<BMFont> font = BMFont::parse(text, "partly.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getGlyphCount(), 1u);
    EXPECT_NE(font->findGlyph(U'A'), nullptr);
    EXPECT_EQ(font->findGlyph(U'C'), nullptr);
    EXPECT_EQ(font->getKerningCount(), 1u);
    EXPECT_EQ(font->getKerning(U'A', U'A'), -1);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Four char records and one kerning record make the five, summed into one line instead of one
    // line each.
    EXPECT_NE(lines[0].find("skipped 5"), std::string::npos) << lines[0];
}

TEST(BMFont, FixtureFontParsesCleanly)
{
    LogCapture log;
    const std::optional<BMFont> font = BMFont::parse(fontfixture::fnt(), "fixture.fnt");
    ASSERT_TRUE(font);
    // The fixture writes one char record for each cell, plus a zero-sized one for the space, which
    // has no cell.
    EXPECT_EQ(font->getGlyphCount(), fontfixture::cells().size() + 1); // and the space
    EXPECT_EQ(font->getFontSize(), 20);
    // The fixture's `chars count=0` disagrees with the records that follow it, and the parser
    // neither complains nor stops early.
    EXPECT_TRUE(log.lines().empty());
}
