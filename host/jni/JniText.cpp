/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and wraps the result in JNI
 * string calls. Toward Java, decodeUtf8 takes code points off the front of the input and toUtf16
 * writes one or two units for each. From Java, toUtf8 joins surrogate pairs and passes each code
 * point to encodeUtf8. Malformed input is replaced before it reaches an output, so encodeUtf8 does
 * no checks of its own. No state is kept between calls.
 */
#include "JniText.h"

#include <cstdint>

namespace host {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

struct Sequence {
    // Bytes in the whole sequence, lead included; 0 marks a byte that cannot start one.
    size_t length;
    char32_t leadBits;
    char32_t lowest; // below it the sequence is overlong
};

// Expects a byte of 0x80 or more: an ASCII byte would fall through to length 0, so decodeUtf8
// deals with those first.
Sequence describeLead(unsigned char lead)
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
    return {0, 0, 0}; // a stray continuation byte or no lead at all
}

// One code point from the front of `text`, which it shortens. A malformed
// sequence gives U+FFFD and consumes its lead byte with the continuation
// bytes that follow it, up to the sequence's length.
char32_t decodeUtf8(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    }
    const Sequence sequence = describeLead(lead);
    if (sequence.length == 0) {
        text.remove_prefix(1);
        return Replacement;
    }
    char32_t point = sequence.leadBits;
    size_t used = 1;
    // The size is tested before the byte is read. The loop stops at a byte that does not continue
    // the sequence and leaves it for the next call: E2 82 41 gives U+FFFD, then 'A'.
    while (used < sequence.length && used < text.size() && isContinuation(static_cast<unsigned char>(text[used]))) {
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        point = (point << 6) | (static_cast<unsigned char>(text[used]) & 0x3Fu);
        ++used;
    }
    text.remove_prefix(used);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    // C0 80 decodes to 0, below its lowest of 0x80, so it is refused as overlong.
    if (used < sequence.length || point < sequence.lowest || point > 0x10FFFF || surrogate) {
        return Replacement;
    }
    return point;
}

void encodeUtf8(char32_t point, std::string& out)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string JniText::toUtf16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input, since no code point takes more units than it had bytes.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const char32_t point = decodeUtf8(utf8);
        if (point < 0x10000) {
            out += static_cast<char16_t>(point);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction; its top bits 0x3D and low bits 0x200
            // give D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string JniText::toUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (isHighSurrogate(unit) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            const char32_t point = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
            encodeUtf8(point, out);
            // The low half is already used; without this step it would be seen again as a lone
            // surrogate.
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Java strings may hold a lone surrogate; UTF-8 cannot.
            encodeUtf8(Replacement, out);
        } else {
            encodeUtf8(unit, out);
        }
    }
    return out;
}

jstring JniText::toJava(JNIEnv* env, std::string_view utf8)
{
    const std::u16string units = toUtf16(utf8);
    // jchar is char16_t's width by the JNI's definition.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string JniText::fromJava(JNIEnv* env, jstring text)
{
    if (text == nullptr) {
        return {};
    }
    // A copy, not GetStringChars: nothing to release, nothing pinned.
    std::u16string units(static_cast<size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return toUtf8(units);
}

} // namespace host
