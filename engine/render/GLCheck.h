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
#if defined(__EMSCRIPTEN__) && defined(NDEBUG)
// NOTE: in a browser each error query waits for the GPU process, and in
// play that took most of a frame; the page's release build does not ask.
#define GL_CHECK(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
    } while (false)
#else
#define GL_CHECK(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
        ::engine::gl::checkError(#call, __FILE__, __LINE__);                                                           \
    } while (false)
#endif
