#pragma once

#include <cstddef>
#include <deque>
#include <memory>

namespace engine {

// A GLES 2 context drawing into an EGL pbuffer, with no display at all
// (Mesa's surfaceless platform): RGBA8 with no depth or stencil buffer, as
// Mesa's software rasteriser draws rectangles much faster without them (the
// renderer makes its own stencil for the frames that clip with one). It
// draws into it as into a window; tests and benchmarks read the pixels back.
//
// Owned by whoever made it; its GL objects (textures, the renderer's
// buffers) must be released while it is still alive and current.
class OffscreenSurface {
public:
    // Null and one log line when EGL or the context cannot be had.
    static std::unique_ptr<OffscreenSurface> create(int width, int height);
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    bool makeCurrent();
    // Hands the frame on. At most MaxFramesInFlight frames are queued, so a
    // program that never reads back cannot queue frames without bound. Nobody
    // watches this surface, so the queue is deep: with two frames the
    // software rasteriser idles between them and small frames run at a
    // third of the rate.
    void swapBuffers();

    static constexpr size_t MaxFramesInFlight = 8;

    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }

private:
    OffscreenSurface() = default;
    bool open(int width, int height);

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    void* m_Surface = nullptr;
    // One fence per queued frame, oldest first.
    std::deque<void*> m_Frames;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace engine
