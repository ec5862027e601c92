// UTF-8 decoding: whatever the bytes, only scalar values come out, and
// well-formed text comes back unchanged.
#include "FuzzSupport.h"
#include "engine/base/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = FuzzSupport::bytesOf(data, size);
    const std::u32string decoded = engine::utf8ToUtf32(text);
    if (decoded.size() > text.size()) {
        __builtin_trap();
    }
    bool replaced = false;
    std::string encoded;
    for (const char32_t c : decoded) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            __builtin_trap();
        }
        replaced = replaced || c == 0xFFFD;
        (void)engine::isCjkCodepoint(c);
        engine::appendUtf8(c, encoded);
    }
    if (!replaced && encoded != text) {
        __builtin_trap();
    }
    return 0;
}
