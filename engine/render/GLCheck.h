#pragma once

namespace engine::gl {

// Reports a pending GL error for `call` at file:line. Fatal (abort) when
// errors are fatal, which is the default in debug builds and so in tests.
void checkError(const char* call, const char* file, int line);
void setErrorsFatal(bool fatal);
bool areErrorsFatal();
// Whether the current context lists the extension.
bool hasExtension(const char* name);

} // namespace engine::gl

// Wraps every GL call of the engine, so a wrong enum or state shows where it happened.
#define GL_CHECK(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
        ::engine::gl::checkError(#call, __FILE__, __LINE__);                                                           \
    } while (false)
