#pragma once

#include <string>
#include <string_view>

// The one UTF-8 codec of the tree: the labels, the JNI bridge and the asset
// generator all read and write text through it, so a byte sequence means the
// same glyph everywhere. Malformed sequences (stray continuation bytes,
// overlong forms, surrogates, truncated tails) become U+FFFD each, so a bad
// byte costs one missing glyph instead of the rest of the string.
namespace engine {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// One code point from the front of `text`, which it shortens (`text` must not
// be empty). A malformed sequence consumes its lead byte and the continuation
// bytes that follow it, up to the sequence's length.
char32_t decodeUtf8(std::string_view& text);

std::u32string utf8ToUtf32(std::string_view text);
// The same into `out`, which keeps its room.
void utf8ToUtf32(std::string_view text, std::u32string& out);

// Surrogates and values beyond U+10FFFF are written as U+FFFD.
void appendUtf8(char32_t c, std::string& out);
std::string utf32ToUtf8(std::u32string_view text);

// Ideographs, kana, hangul and their punctuation: text in these scripts has
// no spaces, so a line may break between any two of them.
bool isCjkCodepoint(char32_t c);

} // namespace engine
