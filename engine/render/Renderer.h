#pragma once

#include "engine/base/Types.h"
#include "engine/render/DriverProfile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class Texture;
struct ViewMapping;

// One corner of a quad, in world (design) units. The colour is straight
// alpha: node colour with the displayed opacity in `a`; the renderer
// premultiplies it.
struct Vertex {
    Vec2 position;
    Color4B color;
    float u = 0.0f;
    float v = 0.0f;
};

// Four corners: bottom-left, bottom-right, top-left, top-right of the
// untransformed rectangle (after any transform the names only say which
// corner came from where).
struct QuadVertices {
    Vertex bl;
    Vertex br;
    Vertex tl;
    Vertex tr;

    // The rectangle `local` in node space through `transform`, with texture
    // coordinates `uv` (normalised, origin top-left of the image, v down).
    // `rotated` means the image region is stored turned 90 degrees clockwise.
    static QuadVertices fromRect(const AffineTransform& transform, const Rect& local, const Rect& uv,
                                 const Color4B& color, bool rotated = false);
    void setColor(const Color4B& color);
};

// Source and destination blend factors, as GL enums. Textures and the
// framebuffer hold premultiplied alpha, so the default is (ONE, ONE_MINUS_SRC_ALPHA).
struct BlendFunc {
    uint32_t src = One;
    uint32_t dst = OneMinusSrcAlpha;

    static constexpr uint32_t Zero = 0;
    static constexpr uint32_t One = 1;
    static constexpr uint32_t SrcAlpha = 0x0302;
    static constexpr uint32_t OneMinusSrcAlpha = 0x0303;
    static constexpr uint32_t DstColor = 0x0306;

    static const BlendFunc AlphaPremultiplied;
    static const BlendFunc Additive;
    static const BlendFunc Disable;

    constexpr bool operator==(const BlendFunc& o) const = default;
};

inline constexpr BlendFunc BlendFunc::AlphaPremultiplied{BlendFunc::One, BlendFunc::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::Additive{BlendFunc::One, BlendFunc::One};
inline constexpr BlendFunc BlendFunc::Disable{BlendFunc::One, BlendFunc::Zero};

// Design units to surface pixels, as GL maps them: pixel = design * scale + origin.
struct DesignToPixels {
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
};

// Draws textured quads with OpenGL ES 2.0 into whatever surface is current
// (an SDL window or an offscreen EGL pbuffer).
//
// Quads are appended to one vertex buffer and drawn in as few calls as
// possible: a batch ends only when the texture, the blend function or the
// clipping state changes, or the buffer is full. Draw order is call order.
//
// Needs a current GL context from init() until destruction; one Renderer per
// context. Textures must outlive the frame that draws them.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and makes the buffers; false and one log line on failure.
    [[nodiscard]] bool init();
    bool isInitialized() const { return m_Initialized; }
    // init() takes the profile of the context's driver; set after it, for a
    // test or a benchmark that compares.
    void setDriverProfile(const DriverProfile& profile);
    const DriverProfile& getDriverProfile() const;

    // --- Surface and view ---
    // The drawable size in pixels; the design area then fills it exactly
    // (design size = surface size) until setViewMapping says otherwise.
    void setSurfaceSize(int width, int height);
    // Design size and the viewport (in surface pixels) it is shown in, with bars around.
    void setViewMapping(const ViewMapping& view);
    int getSurfaceWidth() const { return m_SurfaceWidth; }
    int getSurfaceHeight() const { return m_SurfaceHeight; }
    const Size& getDesignSize() const { return m_DesignSize; }
    const Rect& getViewport() const { return m_Viewport; }
    // The viewport on whole pixels, as GL is given it.
    DesignToPixels designToPixels() const;

    // --- Frame ---
    // Clears the surface (bars black, the viewport to `clear`) and resets the counters.
    void beginFrame(const Color4F& clear = Color4F{0.0f, 0.0f, 0.0f, 1.0f});
    // Draws what is still batched. The caller swaps or reads back afterwards.
    void endFrame();
    // Draws what is batched now.
    void flush();
    // One whole frame of a scene on black: the Director's frame drawer
    // (director->setRenderer(&renderer, &Renderer::drawSceneFrame)). With
    // `mayKeep`, the scene is first only walked: when it would draw exactly
    // what this renderer drew last, nothing is drawn and it returns false
    // (the surface still holds that picture).
    static bool drawSceneFrame(Renderer& renderer, Scene& scene, bool mayKeep);

    // Between these, draws only add to a digest of the frame, without a GL
    // call; endWalk() says whether it matches the last frame drawn.
    void beginWalk(const Color4F& clear = Color4F{0.0f, 0.0f, 0.0f, 1.0f});
    [[nodiscard]] bool endWalk();
    bool isWalking() const { return m_Walking; }
    // Frames left undrawn by drawSceneFrame, since the renderer was made.
    uint64_t getFramesKept() const { return m_FramesKept; }

    // A black dim over the whole design area, drawn while everything before
    // it in the frame is still batched, darkens the batch instead of being a
    // pass over every pixel: the same picture but for rounding (a level or
    // two). Off: drawn as given, for a benchmark or a test that compares.
    void setFoldDims(bool fold) { m_FoldDims = fold; }

    // An overlay over a scene that stays still marks where it begins (the
    // frame's first mark counts; see Node::setCachesBackdrop). What the frame
    // drew before it, when not clipped and the same as in the frame before,
    // is copied once into a picture of the surface; while the walk before
    // each frame (drawSceneFrame) finds the same draws before the mark, they
    // are skipped and the picture drawn instead, one opaque quad. A scene
    // that changes every frame is drawn whole; one that swaps between two
    // pictures keeps both. A frame without a mark frees the pictures.
    // Off: drawn whole every frame, for a benchmark or a test that compares.
    void markBackdrop();
    void setCacheBackdrops(bool cache) { m_CacheBackdrops = cache; }
    bool cachesBackdrops() const { return m_CacheBackdrops; }
    bool isHoldingBackdrop() const;
    // Copies of the surface into the backdrop picture, since beginFrame().
    uint32_t getBackdropCopies() const { return m_BackdropCopies; }

    // --- Quads ---
    void drawQuad(const Texture* texture, const QuadVertices& quad,
                  const BlendFunc& blend = BlendFunc::AlphaPremultiplied);
    void drawQuads(const Texture* texture, const QuadVertices* quads, size_t count,
                   const BlendFunc& blend = BlendFunc::AlphaPremultiplied);
    // The most quads one allocateQuads() gives: a longer run asks in parts.
    static constexpr size_t BatchQuads = 2048;
    // Room for `count` quads (at most BatchQuads) in the current batch, to be
    // filled by the caller before the next renderer call. Saves a copy for
    // large text and particle runs.
    QuadVertices* allocateQuads(const Texture* texture, size_t count,
                                const BlendFunc& blend = BlendFunc::AlphaPremultiplied);
    // A flat-coloured quad (LayerColor, overlays); texture coordinates are ignored.
    void drawSolidQuad(const QuadVertices& quad, const BlendFunc& blend = BlendFunc::AlphaPremultiplied);
    // The rectangle `local` through `transform`, filled with `color` (straight alpha).
    void drawSolidRect(const AffineTransform& transform, const Rect& local, const Color4B& color);

    // --- Clipping ---
    // Stencil clipping, nestable up to 8 levels. Between beginStencil() and
    // beginClippedContent() draws write only the stencil (fragments whose
    // alpha is <= alphaThreshold are dropped when alphaThreshold < 1); after
    // it, draws show only inside the stencil (outside it when inverted) and
    // inside every enclosing clip. endStencilClip() returns to the enclosing clip.
    // On a surface without a stencil buffer an outermost inverted clip keeps
    // a copy of the pixels under its stencil and puts them back over the
    // content at its end; other clips draw into a layer with a stencil
    // buffer, copied in at the outermost beginStencil() and back at its end.
    // Returns false (and clips nothing) when nested too deep or when no such
    // layer can be made.
    bool beginStencil(bool inverted, float alphaThreshold);
    void beginClippedContent();
    void endStencilClip();
    // Rectangular clipping in world units, intersected with the enclosing scissor.
    void pushScissor(const Rect& worldRect);
    void popScissor();
    int getStencilDepth() const;
    // True between beginStencil() and beginClippedContent().
    bool isWritingStencil() const;

    // --- Statistics, since beginFrame() ---
    // Batches; a long one goes to GL in several draws.
    uint32_t getDrawCalls() const { return m_DrawCalls; }
    uint32_t getQuadsDrawn() const { return m_QuadsDrawn; }
    // Clips made with the stencil buffer and with the scissor rectangle.
    uint32_t getStencilClips() const { return m_StencilClips; }
    uint32_t getScissorClips() const { return m_ScissorClips; }
    // Copies of the whole surface into the stencil layer (and back).
    uint32_t getLayerCopies() const { return m_LayerCopies; }
    // Pixels the quads drawn cover, inside the scissor: the fill, counting
    // overdraw. Counted only while asked for (it costs a pass over every quad).
    void setCountPixels(bool count) { m_CountPixels = count; }
    double getPixelsCovered() const { return m_PixelsCovered; }

    // --- Read-back ---
    // Pixels of the current surface, origin bottom-left (GL's), premultiplied RGBA.
    std::vector<Color4B> readPixels(int x, int y, int width, int height);
    Color4B readPixel(int x, int y);
    // Writes the whole surface as a PNG, top row first as viewers expect.
    [[nodiscard]] bool savePNG(const std::string& path);

    // The 1x1 white texture used for solid quads.
    const Texture* getWhiteTexture() const;

private:
    // Empties the batch and the clip stacks and starts the frame's digest.
    void resetFrameState(const Color4F& clear = Color4F{0.0f, 0.0f, 0.0f, 1.0f});
    // A black dim over the whole area while all the frame so far is batched:
    // darkens the batch instead and says true (nothing to draw).
    bool foldDim(const QuadVertices& quad);
    void beginCutOut(float alphaThreshold);
    void cutOutContent();
    void endCutOut();
    // Copies the stencil layer back onto the target, if clips drew into one.
    void leaveLayer();

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    bool m_Initialized = false;
    int m_SurfaceWidth = 0;
    int m_SurfaceHeight = 0;
    Size m_DesignSize;
    Rect m_Viewport;
    uint32_t m_DrawCalls = 0;
    uint32_t m_QuadsDrawn = 0;
    uint32_t m_StencilClips = 0;
    uint32_t m_ScissorClips = 0;
    uint32_t m_LayerCopies = 0;
    double m_PixelsCovered = 0.0;
    bool m_CountPixels = false;
    bool m_FoldDims = true;
    bool m_CacheBackdrops = true;
    uint32_t m_BackdropCopies = 0;
    bool m_Walking = false;
    uint64_t m_Digest = 0;
    uint64_t m_LastDrawn = 0;
    bool m_HasLastDrawn = false;
    uint64_t m_FramesKept = 0;
};

} // namespace engine
