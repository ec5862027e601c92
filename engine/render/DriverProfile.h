#pragma once

#include <cstddef>
#include <string>

namespace engine {

// What the renderer does for the driver under it, beyond drawing what it is
// asked to. Mesa's software rasteriser (llvmpipe) draws the game on desktops
// without a GPU, in the tests and in CI; it has a fast path for axis-aligned
// rectangles that it keeps only under conditions, and each switch below keeps
// it there. None of them changes the picture. A GPU gains nothing from them
// and pays a little for some, so they are off for one.
struct DriverProfile {
    // Quads per GL draw, 0 for any number. Mesa's software vertex pipeline
    // cuts longer draws into runs of 1023 indices, which splits a quad in two
    // and keeps the rasteriser from seeing rectangles. (A GPU: one draw is cheapest.)
    size_t quadsPerDraw = 0;
    // Runs of a filtered picture shown texel for texel are drawn with nearest
    // sampling, which gives the same texels and which the software rasteriser
    // does faster. (A GPU: filtering is free, the switches are not.)
    bool nearestForTexelExact = false;
    // The drawing before the outermost scissor and after it goes to GL on its
    // own (glFlush): llvmpipe takes a batch of work that holds scissored draws
    // off its 2D path, with all drawn before and after them. (A GPU: a flush
    // only costs.)
    bool flushAroundScissors = false;
    // One draw that covers nothing, at start: llvmpipe chooses its 2D path
    // when a frame's first clear starts it, from state a fresh context has
    // only after its first draw, so the first frame would differ from the rest.
    bool primingDraw = false;
    // Pictures of the surface (an overlay's backdrop, the pixels under an
    // inverted clip) are read into memory and uploaded: llvmpipe copies a
    // window's pixels with a blit of its own shaders, and compiling them
    // keeps some MiB more resident for good. (A GPU: the copy stays on it,
    // a read waits for it.)
    bool copiesThroughMemory = false;

    // Every switch on, for llvmpipe (and softpipe, SwiftShader's like needs).
    static DriverProfile softwareRasteriser();
    // Every switch off.
    static DriverProfile gpu();
    // By the GL_RENDERER string: the software rasterisers get their profile,
    // anything else (a GPU, or a browser that hides its renderer) none.
    static DriverProfile forRenderer(const std::string& renderer);
};

} // namespace engine
