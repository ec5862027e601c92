#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// One character of a bitmap font: where it sits on its page (pixels, origin
// top-left) and how it is placed relative to the pen (yOffset down from the
// top of the line).
struct BMFontGlyph {
    char32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int page = 0;
};

// The metrics of a bitmap font in the text .fnt format: one line per record
// (info, common, page, chars, char, kernings, kerning) of key=value pairs.
// Plain data with no GL state, so it can be parsed and laid out headless.
class BMFont {
public:
    // Null and one log line naming `sourceName` when the text is not a usable
    // font: no common record, no line height, a missing or duplicate page.
    // Char and kerning records that make no sense are skipped (counted in one line).
    static std::optional<BMFont> parse(std::string_view text, const std::string& sourceName);

    const BMFontGlyph* findGlyph(char32_t id) const;
    // Extra advance between two characters, 0 when the font names no pair.
    int getKerning(char32_t first, char32_t second) const;

    const std::string& getFace() const { return m_Face; }
    // The size the font was drawn at (always positive; .fnt writers store negative sizes too).
    int getFontSize() const { return m_FontSize; }
    int getLineHeight() const { return m_LineHeight; }
    int getBase() const { return m_Base; }
    int getScaleW() const { return m_ScaleW; }
    int getScaleH() const { return m_ScaleH; }
    // Page image files, as written in the font (relative to the .fnt's folder), indexed by page id.
    const std::vector<std::string>& getPageFiles() const { return m_PageFiles; }
    size_t getGlyphCount() const { return m_Glyphs.size(); }
    size_t getKerningCount() const { return m_Kernings.size(); }

private:
    static uint64_t pairKey(char32_t first, char32_t second) { return (uint64_t{first} << 32) | second; }

    std::string m_Face;
    int m_FontSize = 0;
    int m_LineHeight = 0;
    int m_Base = 0;
    int m_ScaleW = 0;
    int m_ScaleH = 0;
    std::vector<std::string> m_PageFiles;
    std::unordered_map<char32_t, BMFontGlyph> m_Glyphs;
    std::unordered_map<uint64_t, int> m_Kernings;
};

} // namespace engine
