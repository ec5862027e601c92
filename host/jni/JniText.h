#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace host {

// Texts across JNI. The game speaks UTF-8; JNI's own "UTF" calls speak
// modified UTF-8, which writes characters beyond the Basic Multilingual Plane
// as two three-byte surrogates, so texts go through UTF-16 instead.
// Malformed input becomes U+FFFD rather than being cut or passed on.
class JniText {
public:
    static std::u16string toUtf16(std::string_view utf8);
    static std::string toUtf8(std::u16string_view utf16);

    // A new local reference (the caller deletes it); null, with the VM's
    // OutOfMemoryError pending, when the VM cannot make it.
    static jstring toJava(JNIEnv* env, std::string_view utf8);
    // Empty for a null reference.
    static std::string fromJava(JNIEnv* env, jstring text);
};

} // namespace host
