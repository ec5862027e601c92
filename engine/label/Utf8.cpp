/*
 * Turns UTF-8 bytes into code points and tells which code points belong to CJK scripts. The lead
 * byte fixes the length of a sequence, the payload bits gather in one value, and a single check at
 * the end rejects what is malformed. Each pass consumes at least one byte, so the loop ends on any
 * input.
 */
#include "engine/label/Utf8.h"

#include <cstdint>

namespace engine {

std::u32string utf8ToUtf32(std::string_view text)
{
    std::u32string out;
    utf8ToUtf32(text, out);
    return out;
}

void utf8ToUtf32(std::string_view text, std::u32string& out)
{
    constexpr char32_t Replacement = 0xFFFD;
    out.clear();
    // A code point takes at least one byte, so the byte count bounds the output and no push_back
    // below reallocates.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // Smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is rejected
        // as overlong.
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        // E3 81 82 starts with cp = 3, which becomes 0xC1 and then 0x3042. A byte that is no
        // continuation, or the end of the text, leaves j short of the full length.
        for (; j < text.size() && j <= i + static_cast<size_t>(extra); ++j) {
            const auto b = static_cast<uint8_t>(text[j]);
            if ((b & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (j != i + 1 + static_cast<size_t>(extra) || cp < minimum || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(Replacement);
            i = j; // resume at the first byte that did not belong
            continue;
        }
        out.push_back(cp);
        i = j;
    }
}

bool isCjkCodepoint(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || // radicals, CJK punctuation, kana, unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) || // hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) || // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) || // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}

} // namespace engine
