/*
 * Converts text between Java strings and UTF-8 by way of UTF-16. toJava and fromJava do the JNI
 * calls and leave the conversion to toUtf16 and toUtf8, which need no VM.
 */
#include "JniText.h"

#include "engine/base/Utf8.h"

namespace host {

namespace {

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
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        // The loop ends only because decodeUtf8 takes what it read off the front of the view.
        const char32_t point = engine::decodeUtf8(utf8);
        if (point < 0x10000) {
            out += static_cast<char16_t>(point);
        } else {
            // Beyond 0xFFFF a point takes two units: U+1F600 less 0x10000 is 0xF600, whose top
            // bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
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
        // The bounds test comes before the look ahead, so a high surrogate ending the text falls
        // to the replacement branch.
        if (isHighSurrogate(unit) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            const char32_t point = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
            engine::appendUtf8(point, out);
            // The low half is used up; read again, it would add a U+FFFD.
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Java strings may hold a lone surrogate; UTF-8 cannot.
            engine::appendUtf8(engine::ReplacementCharacter, out);
        } else {
            engine::appendUtf8(unit, out);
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
