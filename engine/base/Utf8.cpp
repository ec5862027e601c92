/*
 * Converts text between UTF-8 and code points, one code point at a time. Decoding classifies the
 * lead byte, gathers continuation bytes six bits each, then checks the result; encoding picks the
 * shortest form by value. Both directions share one test for valid code points and put U+FFFD in
 * place of what fails it.
 */
#include "engine/base/Utf8.h"

#include <cstdint>

namespace engine {

namespace {

struct Sequence {
    size_t length;
    char32_t leadBits;
    char32_t lowest; // below it the sequence is overlong
};

Sequence describeLead(uint8_t lead)
{
    if ((lead & 0xE0) == 0xC0) {
        return {2, lead & 0x1Fu, 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return {3, lead & 0x0Fu, 0x800};
    }
    if ((lead & 0xF8) == 0xF0) {
        return {4, lead & 0x07u, 0x10000};
    }
    // Length 0 tells decodeUtf8() to skip this one byte and report it as a replacement character.
    return {0, 0, 0}; // a stray continuation byte or no lead at all
}

bool isScalar(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

} // namespace

char32_t decodeUtf8(std::string_view& text)
{
    const auto lead = static_cast<uint8_t>(text[0]);
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    }
    const Sequence sequence = describeLead(lead);
    if (sequence.length == 0) {
        text.remove_prefix(1);
        return ReplacementCharacter;
    }
    char32_t point = sequence.leadBits;
    size_t used = 1;
    // A byte that is no continuation ends the loop unconsumed and starts the next sequence, so E2
    // 82 41 gives U+FFFD and then 'A'.
    while (used < sequence.length && used < text.size() && (static_cast<uint8_t>(text[used]) & 0xC0) == 0x80) {
        // E2 82 AC starts from the lead bits 0x2, grows to 0x82 and ends as 0x20AC.
        point = (point << 6) | (static_cast<uint8_t>(text[used]) & 0x3Fu);
        ++used;
    }
    text.remove_prefix(used);
    // Checked after the bytes are consumed, so a bad sequence still moves the text on. C0 80
    // decodes to 0, below the two-byte minimum of 0x80, and is refused.
    if (used < sequence.length || point < sequence.lowest || !isScalar(point)) {
        return ReplacementCharacter;
    }
    return point;
}

std::u32string utf8ToUtf32(std::string_view text)
{
    std::u32string out;
    utf8ToUtf32(text, out);
    return out;
}

void utf8ToUtf32(std::string_view text, std::u32string& out)
{
    out.clear();
    // Each code point takes at least one byte, so the byte count is room enough and the loop does
    // not reallocate.
    out.reserve(text.size());
    while (!text.empty()) {
        out.push_back(decodeUtf8(text));
    }
}

void appendUtf8(char32_t c, std::string& out)
{
    // Replaced before the length is chosen, so U+FFFD itself goes through the three-byte branch.
    if (!isScalar(c)) {
        c = ReplacementCharacter;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf32ToUtf8(std::u32string_view text)
{
    std::string out;
    // Exact for ASCII only; other characters take two to four bytes and may make the string grow.
    out.reserve(text.size());
    for (const char32_t c : text) {
        appendUtf8(c, out);
    }
    return out;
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
