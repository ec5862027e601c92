/*
 * Turns the text of a .fnt file into a BMFont in one pass over its lines, then answers glyph and
 * kerning lookups from two hash maps. parse() has splitRecord cut each line into views held in one
 * reused attribute list, and the line's tag picks the branch that reads them. Glyphs wait in a
 * list until the page records are all in, because a char line may come before the page it names. A
 * fault in the page table or line height rejects the font, while a bad char or kerning record is
 * only counted.
 */
#include "engine/label/BMFont.h"

#include "engine/base/Log.h"

#include <charconv>
#include <cstdlib>

namespace engine {

namespace {

// Both views point into the text given to parse() and own nothing, so whatever the font keeps must
// be copied into a std::string.
struct Attribute {
    std::string_view key;
    std::string_view value;
};

bool isSpace(char c)
{
    // Counting '\r' as a space keeps it off the last value of a line that ends in CRLF. '\n' is
    // absent because parse() has already cut the text there.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits `line` into its tag and key=value pairs; quoted values keep their spaces.
std::string_view splitRecord(std::string_view line, std::vector<Attribute>& attributes)
{
    attributes.clear();
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && isSpace(line[i])) {
            ++i;
        }
    };
    skipSpaces();
    const size_t tagStart = i;
    while (i < line.size() && !isSpace(line[i])) {
        ++i;
    }
    const std::string_view tag = line.substr(tagStart, i - tagStart);
    while (true) {
        skipSpaces();
        if (i >= line.size()) {
            break;
        }
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && !isSpace(line[i])) {
            ++i;
        }
        const std::string_view key = line.substr(keyStart, i - keyStart);
        // The '=' must touch the key: in "x = 5" the x is dropped as a bare word. Such a word has
        // at least one character, so the loop still advances.
        if (i >= line.size() || line[i] != '=') {
            continue; // a bare word carries nothing we read
        }
        ++i;
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            // For face="Open Sans" size=32 the value starts after the quote and runs to the next
            // one, giving Open Sans. Without a closing quote it takes the rest of the line.
            const size_t valueStart = ++i;
            while (i < line.size() && line[i] != '"') {
                ++i;
            }
            value = line.substr(valueStart, i - valueStart);
            if (i < line.size()) {
                ++i;
            }
        } else {
            const size_t valueStart = i;
            while (i < line.size() && !isSpace(line[i])) {
                ++i;
            }
            value = line.substr(valueStart, i - valueStart);
        }
        attributes.push_back({key, value});
    }
    return tag;
}

// The first match wins when a key is repeated. The pointer leads into the vector, so it must not
// be used after the next splitRecord call refills it.
const std::string_view* findValue(const std::vector<Attribute>& attributes, std::string_view key)
{
    for (const Attribute& a : attributes) {
        if (a.key == key) {
            return &a.value;
        }
    }
    return nullptr;
}

// The whole value must be an integer; "12px" or an empty value is not one.
std::optional<int> intValue(const std::vector<Attribute>& attributes, std::string_view key)
{
    const std::string_view* value = findValue(attributes, key);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    int result = 0;
    const char* begin = value->data();
    const char* end = begin + value->size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here. A
    // lone "+" then leaves nothing to parse and fails.
    if (*begin == '+') {
        ++begin;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, result);
    // A number too large for int sets ec and is treated like a missing value.
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return result;
}

int intOr(const std::vector<Attribute>& attributes, std::string_view key, int fallback)
{
    return intValue(attributes, key).value_or(fallback);
}

} // namespace

std::optional<BMFont> BMFont::parse(std::string_view text, const std::string& sourceName)
{
    BMFont font;
    bool haveCommon = false;
    // -1 stands for "no page count given" and turns off the comparison near the end.
    int declaredPages = -1;
    std::vector<bool> pageSeen;
    std::vector<Attribute> attributes;
    std::vector<BMFontGlyph> glyphs;
    int skipped = 0;

    size_t lineStart = 0;
    // With <=, a text ending in a newline gets one more round on an empty line, whose empty tag
    // matches no branch. Setting lineStart to lineEnd + 1 then passes size() and ends the loop.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        const std::string_view tag = splitRecord(text.substr(lineStart, lineEnd - lineStart), attributes);
        lineStart = lineEnd + 1;

        if (tag == "info") {
            if (const std::string_view* face = findValue(attributes, "face")) {
                font.m_Face = std::string(*face);
            }
            font.m_FontSize = std::abs(intOr(attributes, "size", 0));
        } else if (tag == "common") {
            haveCommon = true;
            font.m_LineHeight = intOr(attributes, "lineHeight", 0);
            font.m_Base = intOr(attributes, "base", 0);
            font.m_ScaleW = intOr(attributes, "scaleW", 0);
            font.m_ScaleH = intOr(attributes, "scaleH", 0);
            declaredPages = intOr(attributes, "pages", -1);
        } else if (tag == "page") {
            const std::optional<int> id = intValue(attributes, "id");
            const std::string_view* file = findValue(attributes, "file");
            // The upper bound also limits the resize below to 256 entries, whatever id the file
            // holds.
            if (!id || *id < 0 || *id > 255 || !file || file->empty()) {
                logAt(LogLevel::Warning, "BMFont: [%s] has a page record without a usable id or file",
                      sourceName.c_str());
                return std::nullopt;
            }
            const auto index = static_cast<size_t>(*id);
            // Pages may come in any order. If id 2 is first, both vectors grow to three entries,
            // and 0 and 1 stay unseen until their own records arrive. The vectors must grow
            // together, as one index serves both.
            if (index >= font.m_PageFiles.size()) {
                font.m_PageFiles.resize(index + 1);
                pageSeen.resize(index + 1, false);
            }
            if (pageSeen[index]) {
                logAt(LogLevel::Warning, "BMFont: [%s] names page %d twice", sourceName.c_str(), *id);
                return std::nullopt;
            }
            pageSeen[index] = true;
            font.m_PageFiles[index] = std::string(*file);
        } else if (tag == "char") {
            const std::optional<int> id = intValue(attributes, "id");
            // 0x10FFFF is the highest Unicode code point.
            if (!id || *id < 0 || *id > 0x10FFFF) {
                ++skipped;
                continue;
            }
            BMFontGlyph g;
            g.id = static_cast<char32_t>(*id);
            g.x = intOr(attributes, "x", 0);
            g.y = intOr(attributes, "y", 0);
            g.width = intOr(attributes, "width", 0);
            g.height = intOr(attributes, "height", 0);
            g.xOffset = intOr(attributes, "xoffset", 0);
            g.yOffset = intOr(attributes, "yoffset", 0);
            g.xAdvance = intOr(attributes, "xadvance", 0);
            g.page = intOr(attributes, "page", 0);
            // Only the source rectangle must not be negative. Offsets and the advance may be,
            // since they move a glyph relative to the pen.
            if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0) {
                ++skipped;
                continue;
            }
            glyphs.push_back(g);
        } else if (tag == "kerning") {
            const std::optional<int> first = intValue(attributes, "first");
            const std::optional<int> second = intValue(attributes, "second");
            const std::optional<int> amount = intValue(attributes, "amount");
            if (!first || !second || !amount || *first < 0 || *second < 0) {
                ++skipped;
                continue;
            }
            // The order of the pair matters: (65, 86) and (86, 65) are separate keys. A repeated
            // pair overwrites the earlier amount.
            font.m_Kernings[pairKey(static_cast<char32_t>(*first), static_cast<char32_t>(*second))] = *amount;
        }
    }

    if (!haveCommon || font.m_LineHeight <= 0) {
        logAt(LogLevel::Warning, "BMFont: [%s] is not a text bitmap font (no common record with a line height)",
              sourceName.c_str());
        return std::nullopt;
    }
    if (font.m_PageFiles.empty()) {
        logAt(LogLevel::Warning, "BMFont: [%s] has no page", sourceName.c_str());
        return std::nullopt;
    }
    // Finds gaps left by the resize: pages 0 and 2 alone give three entries with entry 1 unseen,
    // and the font is refused.
    for (size_t i = 0; i < pageSeen.size(); ++i) {
        if (!pageSeen[i]) {
            logAt(LogLevel::Warning, "BMFont: [%s] lacks page %zu", sourceName.c_str(), i);
            return std::nullopt;
        }
    }
    // A wrong count is harmless here, because the loop above has shown that the listed pages run
    // from 0 without a gap.
    if (declaredPages >= 0 && static_cast<size_t>(declaredPages) != font.m_PageFiles.size()) {
        logAt(LogLevel::Warning, "BMFont: [%s] declares %d pages but lists %zu; using the listed ones",
              sourceName.c_str(), declaredPages, font.m_PageFiles.size());
    }

    // From here on a stored glyph's page is a valid index into m_PageFiles. When an id occurs
    // twice, the later record replaces the earlier one.
    for (const BMFontGlyph& g : glyphs) {
        if (g.page < 0 || static_cast<size_t>(g.page) >= font.m_PageFiles.size()) {
            ++skipped;
            continue;
        }
        font.m_Glyphs[g.id] = g;
    }
    if (skipped > 0) {
        logAt(LogLevel::Warning, "BMFont: [%s] skipped %d malformed char or kerning records", sourceName.c_str(),
              skipped);
    }
    return font;
}

// The result points into the font's own map, so the caller must keep the font alive while using
// it.
const BMFontGlyph* BMFont::findGlyph(char32_t id) const
{
    const auto it = m_Glyphs.find(id);
    return it == m_Glyphs.end() ? nullptr : &it->second;
}

int BMFont::getKerning(char32_t first, char32_t second) const
{
    if (m_Kernings.empty()) {
        return 0;
    }
    const auto it = m_Kernings.find(pairKey(first, second));
    return it == m_Kernings.end() ? 0 : it->second;
}

} // namespace engine
