/*
 * Opens an OpenGL ES 2 context on a pbuffer through a surfaceless EGL display and paces its frames
 * with fences. Opening gathers display, config, context and surface in locals and stores them in
 * the members only once they all exist, so the destructor can tell from m_Display whether there is
 * anything to release. Each swap queues a fence and waits for the oldest when the queue grows too
 * long. The display itself is never terminated here, as other surfaces may be using it.
 */
#include "engine/platform/OffscreenSurface.h"

#include "engine/base/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

namespace engine {

namespace {

// The display is shared by every surface and initialised once; terminating
// it would pull the ground from under other live surfaces.
EGLDisplay sharedDisplay()
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::once_flag once;
    // Concurrent first callers wait here for one initialisation. A failure returns normally and so
    // uses up the flag too: display stays EGL_NO_DISPLAY, and later surfaces fail without another
    // attempt.
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            logAt(LogLevel::Error, "OffscreenSurface: eglGetPlatformDisplayEXT is missing");
            return;
        }
        EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY) {
            logAt(LogLevel::Error, "OffscreenSurface: no surfaceless EGL display (error 0x%x)", eglGetError());
            return;
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(candidate, &major, &minor)) {
            logAt(LogLevel::Error, "OffscreenSurface: eglInitialize failed (error 0x%x)", eglGetError());
            return;
        }
        // Set only after eglInitialize succeeds, so no caller gets a display that is not
        // initialised.
        display = candidate;
    });
    return display;
}

} // namespace

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(int width, int height)
{
    // The constructor is private, out of reach of std::make_unique. If open fails, the unique_ptr
    // runs the destructor, which releases whatever had been stored.
    std::unique_ptr<OffscreenSurface> surface(new OffscreenSurface());
    if (!surface->open(width, height)) {
        return nullptr;
    }
    return surface;
}

bool OffscreenSurface::open(int width, int height)
{
    if (width <= 0 || height <= 0) {
        logAt(LogLevel::Error, "OffscreenSurface: bad size [%d x %d]", width, height);
        return false;
    }
    EGLDisplay display = sharedDisplay();
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    // The bound API is state of the calling thread and decides which kind of context
    // eglCreateContext makes, so it has to come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        logAt(LogLevel::Error, "OffscreenSurface: eglBindAPI failed (error 0x%x)", eglGetError());
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       0,
                                       EGL_STENCIL_SIZE,
                                       0,
                                       EGL_NONE};
    // The first match is the smallest: no depth and no stencil, which
    // llvmpipe's 2D fast path needs. The renderer brings its own stencil.
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call also succeeds when nothing matches and then reports a count of 0, so both results
    // are checked.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        logAt(LogLevel::Error, "OffscreenSurface: no RGBA8 pbuffer config (error 0x%x)", eglGetError());
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        logAt(LogLevel::Error, "OffscreenSurface: eglCreateContext failed (error 0x%x)", eglGetError());
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        logAt(LogLevel::Error, "OffscreenSurface: eglCreatePbufferSurface [%d x %d] failed (error 0x%x)", width, height,
              eglGetError());
        // The context is still only in a local, so the destructor would not release it.
        eglDestroyContext(display, context);
        return false;
    }
    m_Display = display;
    m_Context = context;
    m_Surface = surface;
    m_Width = width;
    m_Height = height;
    // The members are already set, so when this fails the destructor still frees the context and
    // the surface.
    return makeCurrent();
}

OffscreenSurface::~OffscreenSurface()
{
    if (!m_Display) {
        return;
    }
    for (void* fence : m_Frames) {
        eglDestroySync(m_Display, fence);
    }
    // Only its own context is unbound; another surface's context that is current on this thread
    // stays so. EGL puts off destroying a context or surface while it is current, hence the
    // unbinding before the two destroy calls.
    const bool current = eglGetCurrentContext() == m_Context;
    if (current) {
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroySurface(m_Display, m_Surface);
    eglDestroyContext(m_Display, m_Context);
    if (current) {
        eglReleaseThread();
    }
}

bool OffscreenSurface::makeCurrent()
{
    if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context)) {
        logAt(LogLevel::Error, "OffscreenSurface: eglMakeCurrent failed (error 0x%x)", eglGetError());
        return false;
    }
    return true;
}

void OffscreenSurface::swapBuffers()
{
    // A pbuffer has no window to present to, so this call does not hold the program back; the
    // fence below does.
    eglSwapBuffers(m_Display, m_Surface);
    EGLSync fence = eglCreateSync(m_Display, EGL_SYNC_FENCE, nullptr);
    if (fence == EGL_NO_SYNC) {
        // Without fences the frame is finished here, which is slower but bounded too.
        eglWaitClient();
        return;
    }
    m_Frames.push_back(fence);
    // Up to eight fences stay queued; the ninth frame waits for the oldest and drops it. The flush
    // bit submits the commands that signal the fence, as an endless wait on unsubmitted work might
    // not return.
    while (m_Frames.size() > MaxFramesInFlight) {
        eglClientWaitSync(m_Display, m_Frames.front(), EGL_SYNC_FLUSH_COMMANDS_BIT, EGL_FOREVER);
        eglDestroySync(m_Display, m_Frames.front());
        m_Frames.pop_front();
    }
}

} // namespace engine
