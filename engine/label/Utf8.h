#pragma once

#include <string>
#include <string_view>

namespace engine {

// Decodes UTF-8. Malformed sequences (stray continuation bytes, overlong
// forms, surrogates, truncated tails) become U+FFFD each, so a bad byte
// costs one missing glyph instead of the rest of the string.
std::u32string utf8ToUtf32(std::string_view text);
// The same into `out`, which keeps its room.
void utf8ToUtf32(std::string_view text, std::u32string& out);

// Ideographs, kana, hangul and their punctuation: text in these scripts has
// no spaces, so a line may break between any two of them.
bool isCjkCodepoint(char32_t c);

} // namespace engine
