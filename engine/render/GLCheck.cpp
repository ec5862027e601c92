/*
 * Turns pending GL errors into log lines and, while a process-wide flag is set, into an abort. The
 * flag is atomic, starts false in builds with NDEBUG and true otherwise, and can be changed at run
 * time. Both the error check and the extension query ask the context current on the calling
 * thread, so one has to be current.
 */
#include "engine/render/GLCheck.h"

#include "engine/base/Log.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace engine::gl {

namespace {

#ifdef NDEBUG
std::atomic<bool> g_Fatal{false};
#else
std::atomic<bool> g_Fatal{true};
#endif

const char* errorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown GL error";
    }
}

} // namespace

void checkError(const char* call, const char* file, int line)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return;
    }
    // GL can hold several error flags at once, so they are drained here. All are logged before a
    // possible abort, and none is left to be blamed on a later call.
    for (; error != GL_NO_ERROR; error = glGetError()) {
        logAt(LogLevel::Error, "GL error %s (0x%x) in [%s] at %s:%d", errorName(error), error, call, file, line);
    }
    if (g_Fatal.load()) {
        std::abort();
    }
}

void setErrorsFatal(bool fatal)
{
    g_Fatal.store(fatal);
}

bool areErrorsFatal()
{
    return g_Fatal.load();
}

bool hasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

} // namespace engine::gl
