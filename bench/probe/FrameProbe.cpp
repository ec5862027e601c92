/*
 * Puts this program's own definitions of the malloc family and of many GL, EGL and SDL calls in
 * front of the library ones, counts what passes through and hands each call on. Allocations are
 * reported to alloccount, where count() is registered as observer; it files each one under the
 * program or the driver by two thread-local values, the watched flag and the depth of wrapped
 * driver calls. The wrappers raise that depth for as long as the driver's function runs. Totals
 * are shared by all threads and only grow, so the cost of a frame is the difference between two
 * readings of counts().
 */
#include "FrameProbe.h"

#include "AllocationCount.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

extern "C" {
// glibc's allocator under its internal names. Finding the real malloc with dlsym instead could
// recurse, since dlsym may allocate.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Initial-exec TLS of the program itself: reading it never allocates.
__thread bool t_Watched __attribute__((tls_model("initial-exec"))) = false;
// A depth and not a flag, because wrapped calls can nest: if SDL_GL_SwapWindow reaches
// eglSwapBuffers through its wrapper, the depth goes 1, 2, 1, 0, where a flag would be cleared by
// the inner return.
__thread int t_InDriver __attribute__((tls_model("initial-exec"))) = 0;
__thread bool t_InBacktrace __attribute__((tls_model("initial-exec"))) = false;

// Relaxed order is enough for these: they are plain totals and no other data is published through
// them.
std::atomic<uint64_t> g_Own{0};
std::atomic<uint64_t> g_Driver{0};
std::atomic<uint64_t> g_Draws{0};
std::atomic<bool> g_Tracing{false};

// Runs inside every counted allocation, so it must not allocate without a guard against re-entry.
void count()
{
    if (!t_Watched || t_InDriver > 0) {
        g_Driver.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    g_Own.fetch_add(1, std::memory_order_relaxed);
    if (g_Tracing.load(std::memory_order_relaxed) && !t_InBacktrace) {
        // backtrace() may itself allocate, which comes back into count(). The flag stops a second
        // trace there; the nested allocation is still added to the total.
        t_InBacktrace = true;
        void* frames[12];
        const int depth = backtrace(frames, 12);
        // Written with write() and backtrace_symbols_fd(), which need no heap buffer as stdio
        // might. The size minus one leaves out the closing zero.
        static const char Line[] = "probe: an allocation of the program:\n";
        (void)!write(2, Line, sizeof(Line) - 1);
        backtrace_symbols_fd(frames, depth, 2);
        t_InBacktrace = false;
    }
}

struct DriverScope {
    DriverScope() { ++t_InDriver; }
    ~DriverScope() { --t_InDriver; }
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;
};

// The unnamed first argument only lets the compiler deduce the function's type. RTLD_NEXT starts
// the search after this program, so the wrapper does not find itself.
template <typename F> F real(F, const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Before main, so the first watched frame is already counted.
[[maybe_unused]] const bool g_Observing = (alloccount::setObserver(&count), true);

} // namespace

namespace probe {

void watchThisThread(bool watch)
{
    t_Watched = watch;
}

Counts counts()
{
    // Three separate loads, not one snapshot: other threads may count between them.
    return {g_Own.load(), g_Driver.load(), g_Draws.load()};
}

void traceOwnAllocations(bool on)
{
    // Shared by all threads, unlike the watched flag.
    g_Tracing = on;
}

} // namespace probe

// --- The malloc family --------------------------------------------------------
// operator new is AllocationCount's, counted through the same observer and
// taking its memory from below these.

extern "C" {

void* malloc(size_t size)
{
    alloccount::noteAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
    alloccount::noteAllocation();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
    // Counted on every call, even when the block shrinks or stays where it is.
    alloccount::noteAllocation();
    return __libc_realloc(p, size);
}

void free(void* p)
{
    // Frees are passed on uncounted; only requests for memory are a cost here.
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    alloccount::noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    alloccount::noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    alloccount::noteAllocation();
    void* p = __libc_memalign(alignment, size);
    // The error is the return value, and *out is left untouched on failure.
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

} // extern "C"

// Gives operator new its memory without passing through malloc() above, which would count the same
// allocation a second time.
void* alloccount::rawAllocate(size_t size)
{
    return __libc_malloc(size);
}

// --- Driver entry points ------------------------------------------------------
// The ones the engine calls every frame. Each runs the driver's own through
// the next definition in the search order.

#define PROBE_WRAP(ret, name, params, args)                                                                            \
    extern "C" ret name params                                                                                         \
    {                                                                                                                  \
        static auto next = real(&name, #name);                                                                         \
        DriverScope scope;                                                                                             \
        return next args;                                                                                              \
    }

// Written out, like glDrawArrays, because it also counts the draw. One call adds 1 however many
// indices it draws, on whatever thread it runs.
extern "C" void glDrawElements(GLenum mode, GLsizei n, GLenum type, const void* indices)
{
    static auto next = real(&glDrawElements, "glDrawElements");
    g_Draws.fetch_add(1, std::memory_order_relaxed);
    DriverScope scope;
    next(mode, n, type, indices);
}

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei n)
{
    static auto next = real(&glDrawArrays, "glDrawArrays");
    g_Draws.fetch_add(1, std::memory_order_relaxed);
    DriverScope scope;
    next(mode, first, n);
}

// Each signature must match the library header's, since the type of `next` is taken from it. The
// scope closes after the driver returns, so all that SDL_PollEvent allocates on this thread, for
// example, goes to the driver's total.
PROBE_WRAP(void, glBufferData, (GLenum t, GLsizeiptr s, const void* d, GLenum u), (t, s, d, u))
PROBE_WRAP(void, glBufferSubData, (GLenum t, GLintptr o, GLsizeiptr s, const void* d), (t, o, s, d))
PROBE_WRAP(void, glClear, (GLbitfield m), (m))
PROBE_WRAP(void, glFinish, (), ())
PROBE_WRAP(void, glFlush, (), ())
PROBE_WRAP(void, glCopyTexSubImage2D, (GLenum t, GLint l, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h),
           (t, l, xo, yo, x, y, w, h))
PROBE_WRAP(void, glTexImage2D,
           (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void* p),
           (t, l, i, w, h, b, f, ty, p))
PROBE_WRAP(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p),
           (x, y, w, h, f, t, p))
PROBE_WRAP(void, glUseProgram, (GLuint p), (p))
PROBE_WRAP(void, glBindFramebuffer, (GLenum t, GLuint f), (t, f))
PROBE_WRAP(void, glBindTexture, (GLenum t, GLuint x), (t, x))
PROBE_WRAP(void, glGetIntegerv, (GLenum p, GLint* v), (p, v))
PROBE_WRAP(EGLBoolean, eglSwapBuffers, (EGLDisplay d, EGLSurface s), (d, s))
PROBE_WRAP(EGLSync, eglCreateSync, (EGLDisplay d, EGLenum t, const EGLAttrib* a), (d, t, a))
PROBE_WRAP(EGLint, eglClientWaitSync, (EGLDisplay d, EGLSync s, EGLint f, EGLTime t), (d, s, f, t))
PROBE_WRAP(EGLBoolean, eglDestroySync, (EGLDisplay d, EGLSync s), (d, s))
PROBE_WRAP(EGLBoolean, eglWaitClient, (), ())
PROBE_WRAP(void, SDL_GL_SwapWindow, (SDL_Window * w), (w))
PROBE_WRAP(int, SDL_PollEvent, (SDL_Event * e), (e))
