#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ViewMapping.h"
#include "engine/render/GLCheck.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StencilLayer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Two position floats, four colour bytes and two texture floats make 8 + 4 + 8 = 20 bytes, so
// there is no padding. The attribute pointers set in beginFrame rely on this layout.
static_assert(sizeof(Vertex) == 20, "the vertex layout is uploaded as it is");
static_assert(sizeof(QuadVertices) == 4 * sizeof(Vertex));

namespace {

// Each nested clip takes one bit of an 8-bit stencil buffer, so this is also the number of stencil
// bits a target needs to be used directly.
constexpr int MaxStencilDepth = 8;

// Colours arrive straight and are premultiplied here, so callers never think about it.
const char* const VertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec2 u_scale;
uniform vec2 u_offset;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position * u_scale + u_offset, 0.0, 1.0);
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texCoord = a_texCoord;
}
)";

// For batches whose vertices are all opaque white (most sprites): the
// software rasteriser pays per pixel for every varying and multiply.
const char* const PlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec2 u_scale;
uniform vec2 u_offset;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position * u_scale + u_offset, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// The vertex shader has already premultiplied the colour, so the product stays premultiplied when
// the texture is.
const char* const FragmentShader = R"(
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// A discarded fragment leaves the stencil untouched, which is how the threshold shapes a clip. The
// comparison includes equality: at threshold 0 a fully transparent pixel is still dropped.
const char* const AlphaTestFragmentShader = R"(
uniform sampler2D u_texture;
uniform float u_threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    vec4 color = texture2D(u_texture, v_texCoord) * v_color;
    if (color.a <= u_threshold) {
        discard;
    }
    gl_FragColor = color;
}
)";

// Puts the pixels kept from under an inverted clip's stencil back where the
// stencil shows, as the stencil test would have kept them.
const char* const RestoreFragmentShader = R"(
uniform sampler2D u_texture;
uniform sampler2D u_saved;
uniform vec4 u_savedRect;
uniform float u_threshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    vec4 color = texture2D(u_texture, v_texCoord) * v_color;
    if (color.a <= u_threshold) {
        discard;
    }
    gl_FragColor = texture2D(u_saved, (gl_FragCoord.xy - u_savedRect.xy) * u_savedRect.zw);
}
)";

struct Program {
    ShaderProgram shader;
    GLint scale = -1;
    GLint offset = -1;
    GLint texture = -1;
    GLint threshold = -1;
    GLint saved = -1;
    GLint savedRect = -1;

    bool build(const char* vertex, const char* fragment)
    {
        if (!shader.build(vertex, (std::string(FragmentPrecision) + fragment).c_str())) {
            return false;
        }
        scale = shader.uniformLocation("u_scale");
        offset = shader.uniformLocation("u_offset");
        texture = shader.uniformLocation("u_texture");
        threshold = shader.uniformLocation("u_threshold");
        saved = shader.uniformLocation("u_saved");
        savedRect = shader.uniformLocation("u_savedRect");
        return true;
    }
};

// One open stencil clip. Its index in the list of clips decides which stencil bit it owns.
struct ClipLevel {
    bool inverted = false;
    float alphaThreshold = 1.0f;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr bool operator==(const PixelRect& o) const = default;
};

struct DrawCommand {
    const Texture* texture = nullptr;
    BlendFunc blend;
    size_t first = 0;
    size_t count = 0;
    // The scissor its quads are drawn in; none when width is -1.
    PixelRect scissor{0, 0, -1, -1};
};

// Rectangles that do not overlap give a size of zero, not a negative one, which glScissor would
// refuse. For x from 0 to 10 and from 20 to 30 the result starts at 20 with width 0.
PixelRect intersect(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Halves go up for negative values too: 2.5 gives 3 and -0.5 gives 0, where std::round would give
// -1. The rounding thus stays the same on both sides of zero.
int roundToPixel(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

// Rounds origin and size separately, which suits the viewport. pushScissor rounds both edges
// instead, so that neighbouring rectangles meet without a gap.
PixelRect toPixels(const Rect& rect)
{
    return {roundToPixel(rect.origin.x), roundToPixel(rect.origin.y), roundToPixel(rect.size.width),
            roundToPixel(rect.size.height)};
}

// The frame digest: what a frame hands to GL, folded a word at a time.
uint64_t mixWord(uint64_t digest, uint64_t word)
{
    digest ^= word;
    digest *= 0x9e3779b97f4a7c15ull;
    return digest ^ (digest >> 31);
}

uint64_t mixBytes(uint64_t digest, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        digest = mixWord(digest, word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    return mixWord(digest, tail ^ size);
}

uint64_t mixFloat(uint64_t digest, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return mixWord(digest, bits);
}

// Copies the surface's pixels at `rect` into the bound texture at (0, 0),
// whose format is `format`: on the GPU, or through memory a strip of rows at
// a time (see DriverProfile::copiesThroughMemory). The picture is the same.
void copySurfaceToBoundTexture(const PixelRect& rect, GLenum format, bool throughMemory)
{
    if (!throughMemory) {
        GL_CHECK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.x, rect.y, rect.width, rect.height));
        return;
    }
    constexpr int StripRows = 64;
    // GL reads RGBA anywhere, the texture's BGRA where the driver says so.
    const GLenum read = format == GL_BGRA_EXT && gl::hasExtension("GL_EXT_read_format_bgra") ? GL_BGRA_EXT : GL_RGBA;
    std::vector<uint8_t> strip(static_cast<size_t>(rect.width) * 4 * StripRows);
    for (int row = 0; row < rect.height; row += StripRows) {
        const int rows = std::min(StripRows, rect.height - row);
        const size_t count = static_cast<size_t>(rect.width) * static_cast<size_t>(rows);
        GL_CHECK(glReadPixels(rect.x, rect.y + row, rect.width, rows, read, GL_UNSIGNED_BYTE, strip.data()));
        if (format == GL_RGB) {
            for (size_t i = 0; i < count; ++i) {
                std::memmove(&strip[i * 3], &strip[i * 4], 3);
            }
        } else if (format != read) {
            for (size_t i = 0; i < count; ++i) {
                std::swap(strip[i * 4], strip[i * 4 + 2]);
            }
        }
        GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, rect.width, rows, format, GL_UNSIGNED_BYTE, strip.data()));
    }
}

enum class Op : uint64_t { BeginStencil = 1, ClippedContent, EndStencil, PushScissor, PopScissor, FoldDim };

// An outermost inverted clip on a surface without a stencil buffer: the
// stencil's quads are kept instead of drawn, the pixels under them copied
// aside before the content, and put back through them after it. The copy
// covers only the stencil's bounds (the HUD count under the game-over
// overlay), where the layer would copy the whole surface twice.
struct CutOut {
    bool active = false;
    bool capturing = false;
    float alphaThreshold = 1.0f;
    std::vector<QuadVertices> quads;
    std::vector<DrawCommand> commands;
    PixelRect rect;
    GLuint saved = 0;
    GLenum savedFormat = GL_RGBA;
    int savedWidth = 0;
    int savedHeight = 0;
};

} // namespace

struct Renderer::Impl {
    Program normal;
    Program plain;
    Program alphaTest;
    Program restore;
    CutOut cutOut;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    size_t indexSize = 2;
    size_t capacity = 0;
    RefPtr<Texture> white;
    DriverProfile profile;

    std::vector<QuadVertices> quads;
    size_t quadCount = 0;
    std::vector<DrawCommand> commands;
    // Whether every quad of the frame so far is still in the batch, over a black clear.
    bool allBatched = true;
    bool clearedBlack = true;

    std::vector<ClipLevel> clips;
    bool writingStencil = false;
    std::vector<PixelRect> scissors;
    // The scissor GL holds now.
    PixelRect appliedScissor{0, 0, -1, -1};

    // This and the next three fields mirror what GL currently has. Code that changes one of these
    // states directly must update the field or restore the state, or later calls are wrongly
    // skipped.
    const Program* usedProgram = nullptr;
    GLuint boundTexture = 0;
    // Describes the filter of the texture bound now. GL stores filters in the texture object, so
    // this must be false again before another texture is bound.
    bool boundNearest = false;
    BlendFunc blend;

    StencilLayer layer;
    // A picture of what the frame draws before an overlay that covers it,
    // while that stays the same: the overlay's frames then draw it as one
    // opaque quad instead of the whole scene again. The picture before the
    // last is kept too, so a scene that swaps between two pictures under the
    // overlay (an idle animation's two frames) is copied twice, not at every swap.
    struct Backdrop {
        RefPtr<Texture> texture;
        uint64_t digest = 0; // of the frame up to the mark, when copied
        RefPtr<Texture> earlier;
        uint64_t earlierDigest = 0;
        uint64_t walkDigest = 0; // the same in the walk just before
        bool walkMarked = false; // the walk reached a mark with nothing clipped
        bool walked = false;     // a walk came just before this frame
        bool skipping = false;   // the draws before the mark are the picture held
        bool marked = false;     // this frame reached a mark
        bool inBatch = false;    // the batch begins with the picture's quad
        uint64_t lastDrawn = 0;  // of the frame up to the mark, last frame drawn
        bool hasLastDrawn = false;
        bool changeCopied = false; // the last frame drawn copied a scene that had changed
        bool moving = false;       // the scene changed in every frame drawn since then

        bool still(uint64_t prefix) const { return hasLastDrawn && lastDrawn == prefix; }
        // A change is copied at once, unless the scene changes every frame:
        // then it is drawn whole until it stands still.
        bool copies(uint64_t prefix) const { return still(prefix) || !(moving || changeCopied); }

        // Brings the picture of that frame to the front; false when none is held.
        bool bring(uint64_t prefix, int width, int height)
        {
            if (earlier && earlierDigest == prefix && !(texture && digest == prefix)) {
                std::swap(texture, earlier);
                std::swap(digest, earlierDigest);
            }
            return texture && digest == prefix && texture->getPixelsWide() == width &&
                   texture->getPixelsHigh() == height;
        }
        bool holds(uint64_t prefix) const
        {
            return (texture && digest == prefix) || (earlier && earlierDigest == prefix);
        }
        void release()
        {
            texture.reset();
            earlier.reset();
            skipping = false;
            hasLastDrawn = false;
            changeCopied = false;
            moving = false;
        }
    } backdrop;
    GLint target = 0;
    bool targetHasStencil = true;

    void use(const Program& program)
    {
        if (&program != usedProgram) {
            GL_CHECK(glUseProgram(program.shader.getName()));
            usedProgram = &program;
        }
    }

    PixelRect currentScissor() const { return scissors.empty() ? PixelRect{0, 0, -1, -1} : scissors.back(); }

    // GL's scissor as `rect` asks (none: width -1). Draws in a scissor are
    // handed on apart from the rest (a glFlush where one begins and ends)
    // with the driver's profile: the rest of a play frame then stays on
    // llvmpipe's 2D path and costs about half.
    void applyScissor(const PixelRect& rect)
    {
        if (rect == appliedScissor) {
            return;
        }
        const bool was = appliedScissor.width >= 0;
        const bool now = rect.width >= 0;
        if (was != now && profile.flushAroundScissors) {
            GL_CHECK(glFlush());
        }
        if (now) {
            if (!was) {
                GL_CHECK(glEnable(GL_SCISSOR_TEST));
            }
            GL_CHECK(::glScissor(rect.x, rect.y, rect.width, rect.height));
        } else {
            GL_CHECK(glDisable(GL_SCISSOR_TEST));
        }
        appliedScissor = rect;
    }

    // Binds unconditionally and records the name; flush does the comparison before calling it.
    void bindTexture(GLuint name)
    {
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
        boundTexture = name;
    }

    // Switches the bound (linearly filtered) texture to nearest sampling and back.
    void setNearest(bool nearest)
    {
        if (nearest == boundNearest) {
            return;
        }
        const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
        GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
        GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
        boundNearest = nearest;
    }

    // Quads [first, first + count) of the buffer, in draws of the driver's size.
    void drawElements(size_t first, size_t count)
    {
        const size_t perDraw = profile.quadsPerDraw > 0 ? profile.quadsPerDraw : count;
        for (size_t done = 0; done < count; done += perDraw) {
            const size_t n = std::min(perDraw, count - done);
            const auto offset = static_cast<uintptr_t>((first + done) * 6 * indexSize);
            GL_CHECK(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), indexType,
                                    reinterpret_cast<const void*>(offset)));
        }
    }

    // Moves the batch into the cut-out's stencil.
    void keepCutOutQuads()
    {
        const size_t base = cutOut.quads.size();
        cutOut.quads.insert(cutOut.quads.end(), quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(quadCount));
        for (DrawCommand command : commands) {
            command.first += base;
            cutOut.commands.push_back(command);
        }
    }

    // Copies the pixels of `rect` (surface pixels) aside, into a texture that
    // grows as needed and is kept.
    void saveCutOutPixels(const PixelRect& rect)
    {
        if (!cutOut.saved || rect.width > cutOut.savedWidth || rect.height > cutOut.savedHeight) {
            cutOut.savedWidth = std::max(rect.width, cutOut.savedWidth);
            cutOut.savedHeight = std::max(rect.height, cutOut.savedHeight);
            GLint alphaBits = 0;
            GL_CHECK(glGetIntegerv(GL_ALPHA_BITS, &alphaBits));
            GLenum format = GL_RGB;
            if (alphaBits != 0) {
                format = gl::hasExtension("GL_EXT_texture_format_BGRA8888") ? GL_BGRA_EXT : GL_RGBA;
            }
            if (!cutOut.saved) {
                GL_CHECK(glGenTextures(1, &cutOut.saved));
            }
            GL_CHECK(glBindTexture(GL_TEXTURE_2D, cutOut.saved));
            Texture::allocateCopyStorage(format, cutOut.savedWidth, cutOut.savedHeight);
            cutOut.savedFormat = format;
        } else {
            GL_CHECK(glBindTexture(GL_TEXTURE_2D, cutOut.saved));
        }
        copySurfaceToBoundTexture(rect, cutOut.savedFormat, profile.copiesThroughMemory);
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, boundTexture));
    }

    // Draws the kept stencil quads with the saved pixels, unblended.
    void restoreCutOutPixels()
    {
        const size_t count = std::min(cutOut.quads.size(), capacity);
        if (count < cutOut.quads.size()) {
            logAt(LogLevel::Error, "Renderer: an inverted clip's stencil of %zu quads is cut to %zu",
                  cutOut.quads.size(), capacity);
        }
        use(restore);
        const float threshold = cutOut.alphaThreshold < 1.0f ? cutOut.alphaThreshold : -1.0f;
        GL_CHECK(glUniform1f(restore.threshold, threshold));
        GL_CHECK(glUniform4f(restore.savedRect, static_cast<float>(cutOut.rect.x), static_cast<float>(cutOut.rect.y),
                             1.0f / static_cast<float>(cutOut.savedWidth),
                             1.0f / static_cast<float>(cutOut.savedHeight)));
        GL_CHECK(glActiveTexture(GL_TEXTURE1));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, cutOut.saved));
        GL_CHECK(glActiveTexture(GL_TEXTURE0));
        GL_CHECK(glDisable(GL_BLEND));
        GL_CHECK(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(QuadVertices)),
                              cutOut.quads.data(), GL_STREAM_DRAW));
        for (const DrawCommand& command : cutOut.commands) {
            if (command.first >= count) {
                break;
            }
            const GLuint name = command.texture->getName();
            if (name != boundTexture) {
                bindTexture(name);
            }
            drawElements(command.first, std::min(command.count, count - command.first));
        }
        GL_CHECK(glEnable(GL_BLEND));
    }

    ~Impl()
    {
        if (cutOut.saved) {
            glDeleteTextures(1, &cutOut.saved);
        }
        if (vertexBuffer) {
            glDeleteBuffers(1, &vertexBuffer);
        }
        if (indexBuffer) {
            glDeleteBuffers(1, &indexBuffer);
        }
    }
};

void QuadVertices::setColor(const Color4B& color)
{
    bl.color = color;
    br.color = color;
    tl.color = color;
    tr.color = color;
}

// Transforms the four corners one by one, so rotation and skew come out right. The uv rectangle is
// given as it lies in the texture, with v growing downwards: its smallest v is the picture's top
// unless the picture is stored rotated.
QuadVertices QuadVertices::fromRect(const AffineTransform& t, const Rect& local, const Rect& uv, const Color4B& color,
                                    bool rotated)
{
    QuadVertices q;
    const float x0 = local.getMinX();
    const float x1 = local.getMaxX();
    const float y0 = local.getMinY();
    const float y1 = local.getMaxY();
    q.bl.position = t.apply({x0, y0});
    q.br.position = t.apply({x1, y0});
    q.tl.position = t.apply({x0, y1});
    q.tr.position = t.apply({x1, y1});
    const float left = uv.getMinX();
    const float right = uv.getMaxX();
    const float top = uv.getMinY();
    const float bottom = uv.getMaxY();
    if (rotated) {
        // Turned clockwise in the texture: the picture's top edge runs down its right side.
        q.bl.u = left, q.bl.v = top;
        // For a uv rectangle from (0, 0) to (0.2, 0.1), the bottom edge of the quad runs from (0,
        // 0) to (0, 0.1) and the top edge from (0.2, 0) to (0.2, 0.1).
        q.br.u = left, q.br.v = bottom;
        q.tl.u = right, q.tl.v = top;
        q.tr.u = right, q.tr.v = bottom;
    } else {
        q.bl.u = left, q.bl.v = bottom;
        q.br.u = right, q.br.v = bottom;
        q.tl.u = left, q.tl.v = top;
        q.tr.u = right, q.tr.v = top;
    }
    q.setColor(color);
    return q;
}

Renderer::Renderer() : m_Impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

bool Renderer::init()
{
    if (m_Initialized) {
        return true;
    }
    Impl& impl = *m_Impl;
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    impl.profile = DriverProfile::forRenderer(rendererName != nullptr ? rendererName : "");
    if (!impl.normal.build(VertexShader, FragmentShader) || !impl.plain.build(PlainVertexShader, PlainFragmentShader) ||
        !impl.alphaTest.build(VertexShader, AlphaTestFragmentShader) || !impl.layer.init() ||
        !impl.restore.build(VertexShader, RestoreFragmentShader)) {
        logAt(LogLevel::Error, "Renderer: shaders failed, nothing will be drawn");
        return false;
    }
    // A batch holds several times what the busiest screen draws in a frame
    // (under 400 quads), so a dim still folds into the frame before it. The
    // batch is resident for the program's life: 16384 quads cost 1.2 MiB
    // more for nothing.
    impl.indexType = GL_UNSIGNED_SHORT;
    impl.indexSize = 2;
    impl.capacity = BatchQuads;
    impl.quads.resize(impl.capacity);
    impl.commands.reserve(256);

    std::vector<uint16_t> indices(impl.capacity * 6);
    for (size_t i = 0; i < impl.capacity; ++i) {
        const auto base = static_cast<uint16_t>(i * 4);
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 3)};
        std::memcpy(&indices[i * 6], quad, sizeof(quad));
    }
    GL_CHECK(glGenBuffers(1, &impl.indexBuffer));
    GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl.indexBuffer));
    GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                          indices.data(), GL_STATIC_DRAW));
    GL_CHECK(glGenBuffers(1, &impl.vertexBuffer));

    Node::setBackdropMarker([](Renderer& renderer) { renderer.markBackdrop(); });
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    impl.white = Texture::createWithRgba(whitePixel, 1, 1);
    if (!impl.white) {
        return false;
    }
    // One texel looks the same however it is sampled; nearest is the cheaper way.
    impl.white->setAliasTexParameters();
    // One draw that covers nothing makes the first frame take the same path
    // as the rest, so it comes out exactly like them.
    if (impl.profile.primingDraw) {
        GL_CHECK(glUseProgram(impl.plain.shader.getName()));
        GL_CHECK(glDrawArrays(GL_TRIANGLES, 0, 3));
    }
    GL_CHECK(glUseProgram(impl.restore.shader.getName()));
    GL_CHECK(glUniform1i(impl.restore.saved, 1));
    GL_CHECK(glUseProgram(0));
    impl.cutOut.quads.reserve(64);
    impl.cutOut.commands.reserve(8);
    m_Initialized = true;
    if (m_SurfaceWidth == 0) {
        GLint viewport[4] = {};
        GL_CHECK(glGetIntegerv(GL_VIEWPORT, viewport));
        setSurfaceSize(viewport[2], viewport[3]);
    }
    return true;
}

// Makes one design unit one pixel, with the viewport filling the surface. Call it between frames:
// beginFrame loads the scale into the shaders, while flush and pushScissor read these fields
// directly.
void Renderer::setSurfaceSize(int width, int height)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    m_DesignSize = {static_cast<float>(width), static_cast<float>(height)};
    m_Viewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
}

// Lets the design size differ from the surface, and lets the viewport leave bars around the
// picture. As with setSurfaceSize, a change in mid-frame would leave shaders and scissors
// disagreeing.
void Renderer::setViewMapping(const ViewMapping& view)
{
    m_SurfaceWidth = roundToPixel(view.frameSize.width);
    m_SurfaceHeight = roundToPixel(view.frameSize.height);
    m_DesignSize = view.designSize;
    m_Viewport = view.viewport;
}

DesignToPixels Renderer::designToPixels() const
{
    const PixelRect view = toPixels(m_Viewport);
    return {m_DesignSize.width > 0.0f ? static_cast<float>(view.width) / m_DesignSize.width : 0.0f,
            m_DesignSize.height > 0.0f ? static_cast<float>(view.height) / m_DesignSize.height : 0.0f,
            static_cast<float>(view.x), static_cast<float>(view.y)};
}

void Renderer::setDriverProfile(const DriverProfile& profile)
{
    m_Impl->profile = profile;
}

const DriverProfile& Renderer::getDriverProfile() const
{
    return m_Impl->profile;
}

const Texture* Renderer::getWhiteTexture() const
{
    return m_Impl->white.get();
}

void Renderer::resetFrameState(const Color4F& clear)
{
    Impl& impl = *m_Impl;
    impl.quadCount = 0;
    impl.commands.clear();
    impl.clips.clear();
    impl.writingStencil = false;
    impl.scissors.clear();
    impl.cutOut.active = false;
    impl.cutOut.capturing = false;
    impl.backdrop.marked = false;
    impl.backdrop.inBatch = false;
    impl.allBatched = true;
    impl.clearedBlack = clear.r == 0.0f && clear.g == 0.0f && clear.b == 0.0f && clear.a == 1.0f;
    uint64_t digest = mixWord(0x6a09e667f3bcc908ull, Texture::getChangeCount());
    digest = mixWord(digest, static_cast<uint64_t>(m_SurfaceWidth) << 32 | static_cast<uint32_t>(m_SurfaceHeight));
    for (float value : {m_DesignSize.width, m_DesignSize.height, m_Viewport.origin.x, m_Viewport.origin.y,
                        m_Viewport.size.width, m_Viewport.size.height, clear.r, clear.g, clear.b, clear.a}) {
        digest = mixFloat(digest, value);
    }
    m_Digest = digest;
}

void Renderer::beginWalk(const Color4F& clear)
{
    if (!m_Initialized) {
        return;
    }
    resetFrameState(clear);
    m_Impl->backdrop.walkMarked = false;
    m_Walking = true;
}

bool Renderer::endWalk()
{
    if (!m_Walking) {
        return false;
    }
    flush();
    m_Walking = false;
    m_Impl->backdrop.walked = true;
    const bool same = m_HasLastDrawn && m_Digest == m_LastDrawn;
    resetFrameState();
    return same;
}

void Renderer::beginFrame(const Color4F& clear)
{
    Impl& impl = *m_Impl;
    if (!m_Initialized) {
        return;
    }
    m_Walking = false;
    m_DrawCalls = 0;
    m_QuadsDrawn = 0;
    m_StencilClips = 0;
    m_ScissorClips = 0;
    m_LayerCopies = 0;
    m_BackdropCopies = 0;
    m_PixelsCovered = 0.0;
    resetFrameState(clear);
    {
        // Only a walk of this very frame tells what it draws before its mark.
        Impl::Backdrop& backdrop = impl.backdrop;
        const PixelRect view = toPixels(m_Viewport);
        backdrop.skipping = m_CacheBackdrops && backdrop.walked && backdrop.walkMarked &&
                            backdrop.bring(backdrop.walkDigest, view.width, view.height);
        backdrop.walked = false;
    }

    // The last frame may never have ended; its layer is dropped.
    impl.layer.abandon();
    GL_CHECK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &impl.target));
    GLint stencilBits = 0;
    GL_CHECK(glGetIntegerv(GL_STENCIL_BITS, &stencilBits));
    impl.targetHasStencil = stencilBits >= MaxStencilDepth;

    // Someone else (a window toolkit, a test) may have touched GL state between frames.
    GL_CHECK(glDisable(GL_DEPTH_TEST));
    GL_CHECK(glDisable(GL_CULL_FACE));
    GL_CHECK(glDisable(GL_STENCIL_TEST));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glEnable(GL_BLEND));
    GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    GL_CHECK(glStencilMask(0xff));
    GL_CHECK(glActiveTexture(GL_TEXTURE0));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));

    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, impl.vertexBuffer));
    GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl.indexBuffer));
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    GL_CHECK(glEnableVertexAttribArray(ShaderProgram::PositionAttribute));
    GL_CHECK(glEnableVertexAttribArray(ShaderProgram::ColorAttribute));
    GL_CHECK(glEnableVertexAttribArray(ShaderProgram::TexCoordAttribute));
    // The buffer needs storage before pointers into it are set.
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, sizeof(QuadVertices), nullptr, GL_STREAM_DRAW));
    GL_CHECK(glVertexAttribPointer(ShaderProgram::PositionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(Vertex, position))));
    GL_CHECK(glVertexAttribPointer(ShaderProgram::ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const void*>(offsetof(Vertex, color))));
    GL_CHECK(glVertexAttribPointer(ShaderProgram::TexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(Vertex, u))));

    const float scaleX = m_DesignSize.width > 0.0f ? 2.0f / m_DesignSize.width : 0.0f;
    const float scaleY = m_DesignSize.height > 0.0f ? 2.0f / m_DesignSize.height : 0.0f;
    for (Program* program : {&impl.normal, &impl.plain, &impl.alphaTest, &impl.restore}) {
        GL_CHECK(glUseProgram(program->shader.getName()));
        GL_CHECK(glUniform2f(program->scale, scaleX, scaleY));
        GL_CHECK(glUniform2f(program->offset, -1.0f, -1.0f));
        GL_CHECK(glUniform1i(program->texture, 0));
    }
    impl.usedProgram = &impl.restore; // the last one set up above
    impl.boundTexture = 0;
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    impl.blend = BlendFunc::AlphaPremultiplied;
    GL_CHECK(glBlendFunc(impl.blend.src, impl.blend.dst));

    const PixelRect view = toPixels(m_Viewport);
    GL_CHECK(glViewport(0, 0, m_SurfaceWidth, m_SurfaceHeight));
    GL_CHECK(glClearStencil(0));
    const bool bars = view.x != 0 || view.y != 0 || view.width != m_SurfaceWidth || view.height != m_SurfaceHeight;
    if (bars) {
        GL_CHECK(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
        GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
        GL_CHECK(glEnable(GL_SCISSOR_TEST));
        GL_CHECK(glScissor(view.x, view.y, view.width, view.height));
    }
    GL_CHECK(glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a));
    GL_CHECK(glClear(bars ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    impl.appliedScissor = PixelRect{0, 0, -1, -1};
    GL_CHECK(glViewport(view.x, view.y, view.width, view.height));
}

void Renderer::leaveLayer()
{
    Impl& impl = *m_Impl;
    if (!impl.layer.isEntered()) {
        return;
    }
    // The copy is not a batch (the counters describe the scene), but it is fill.
    if (m_CountPixels) {
        m_PixelsCovered += static_cast<double>(impl.layer.getWidth()) * impl.layer.getHeight();
    }
    impl.layer.drawOnTarget();
    impl.usedProgram = nullptr;
    impl.boundTexture = 0;
    GL_CHECK(glEnable(GL_BLEND));
    const PixelRect view = toPixels(m_Viewport);
    GL_CHECK(glViewport(view.x, view.y, view.width, view.height));
    impl.appliedScissor = PixelRect{0, 0, -1, -1}; // the copy turned it off
    impl.applyScissor(impl.currentScissor());
}

void Renderer::endFrame()
{
    if (m_Walking) {
        (void)endWalk();
        return;
    }
    flush();
    leaveLayer();
    if (!m_Impl->backdrop.marked) {
        // The overlay went: its pictures go too.
        m_Impl->backdrop.release();
    }
    if (!m_Impl->clips.empty() || !m_Impl->scissors.empty() || m_Impl->cutOut.active) {
        logAt(LogLevel::Warning, "Renderer: frame ended with %zu stencil and %zu scissor clips open",
              m_Impl->clips.size() + (m_Impl->cutOut.active ? 1 : 0), m_Impl->scissors.size());
    }
    m_LastDrawn = m_Digest;
    m_HasLastDrawn = m_Initialized;
}

bool Renderer::isHoldingBackdrop() const
{
    return static_cast<bool>(m_Impl->backdrop.texture);
}

void Renderer::markBackdrop()
{
    Impl& impl = *m_Impl;
    Impl::Backdrop& backdrop = impl.backdrop;
    if (!m_Initialized || !m_CacheBackdrops || backdrop.marked) {
        return;
    }
    const bool plain = impl.clips.empty() && impl.scissors.empty() && !impl.cutOut.active && !impl.writingStencil;
    flush();
    if (m_Walking) {
        backdrop.marked = true;
        backdrop.walkMarked = plain;
        backdrop.walkDigest = m_Digest;
        // Drawn from the picture, or copied, the frame has it batched here
        // (a dim over it folds); drawn whole it has not.
        const bool kept = backdrop.holds(m_Digest);
        if (kept) {
            // Stood still since the copy, whether frames were drawn or kept.
            backdrop.changeCopied = false;
            backdrop.moving = false;
        }
        impl.allBatched = plain && (kept || backdrop.copies(m_Digest));
        return;
    }
    if (!plain || impl.layer.isEntered()) {
        backdrop.skipping = false;
        return;
    }
    backdrop.marked = true;
    const PixelRect view = toPixels(m_Viewport);
    const uint64_t digest = m_Digest;
    if (backdrop.skipping) {
        backdrop.lastDrawn = digest;
        backdrop.hasLastDrawn = true;
        backdrop.changeCopied = false;
        backdrop.moving = false;
    } else {
        // A scene that moves under the overlay every frame is not worth a copy each frame.
        const bool still = backdrop.still(digest);
        const bool copy = backdrop.copies(digest);
        backdrop.moving = !still && (backdrop.moving || backdrop.changeCopied);
        backdrop.changeCopied = copy && !still;
        backdrop.lastDrawn = digest;
        backdrop.hasLastDrawn = true;
        if (!copy) {
            return;
        }
        // The frame so far is on the surface: keep a copy of it, and the
        // picture held until now as the earlier one.
        if (backdrop.texture) {
            std::swap(backdrop.texture, backdrop.earlier);
            std::swap(backdrop.digest, backdrop.earlierDigest);
        }
        if (!backdrop.texture || backdrop.texture->getPixelsWide() != view.width ||
            backdrop.texture->getPixelsHigh() != view.height) {
            backdrop.texture = Texture::createForCopy(view.width, view.height);
        }
        if (!backdrop.texture) {
            return;
        }
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, backdrop.texture->getName()));
        copySurfaceToBoundTexture(view, backdrop.texture->getCopyFormat(), impl.profile.copiesThroughMemory);
        impl.boundTexture = backdrop.texture->getName();
        backdrop.digest = digest;
        ++m_BackdropCopies;
        if (m_CountPixels) {
            m_PixelsCovered += static_cast<double>(view.width) * view.height;
        }
    }
    // The picture stands for the frame so far, batched, so a dim over it
    // still folds into its colours, and this frame looks as the next ones.
    backdrop.skipping = false;
    impl.allBatched = true;
    const Color4B white{255, 255, 255, 255};
    QuadVertices quad;
    // The copy's first row is the surface's bottom one.
    quad.bl = {Vec2(0.0f, 0.0f), white, 0.0f, 0.0f};
    quad.br = {Vec2(m_DesignSize.width, 0.0f), white, 1.0f, 0.0f};
    quad.tl = {Vec2(0.0f, m_DesignSize.height), white, 0.0f, 1.0f};
    quad.tr = {Vec2(m_DesignSize.width, m_DesignSize.height), white, 1.0f, 1.0f};
    drawQuad(backdrop.texture.get(), quad, BlendFunc::Disable);
    backdrop.inBatch = impl.quadCount == 1;
}

bool Renderer::drawSceneFrame(Renderer& renderer, Scene& scene, bool mayKeep)
{
    // With a backdrop held, the walk tells whether it still shows what the scene would draw.
    const bool walk = mayKeep || (renderer.m_CacheBackdrops && renderer.m_Impl->backdrop.texture);
    if (walk && renderer.isInitialized()) {
        renderer.beginWalk();
        scene.visit(renderer, AffineTransform::identity());
        if (renderer.endWalk() && mayKeep) {
            ++renderer.m_FramesKept;
            return false;
        }
    }
    renderer.beginFrame();
    scene.visit(renderer, AffineTransform::identity());
    renderer.endFrame();
    return true;
}

QuadVertices* Renderer::allocateQuads(const Texture* texture, size_t count, const BlendFunc& blend)
{
    Impl& impl = *m_Impl;
    if (!m_Initialized || count == 0) {
        return nullptr;
    }
    if (count > impl.capacity) {
        logAt(LogLevel::Error, "Renderer: %zu quads at once exceed the batch size %zu", count, impl.capacity);
        return nullptr;
    }
    if (impl.quadCount + count > impl.capacity) {
        flush();
    }
    if (!texture) {
        texture = impl.white.get();
    }
    const PixelRect scissor = impl.currentScissor();
    if (impl.commands.empty() || impl.commands.back().texture != texture || !(impl.commands.back().blend == blend) ||
        !(impl.commands.back().scissor == scissor)) {
        impl.commands.push_back({texture, blend, impl.quadCount, 0, scissor});
    }
    impl.commands.back().count += count;
    QuadVertices* out = &impl.quads[impl.quadCount];
    impl.quadCount += count;
    return out;
}

void Renderer::drawQuad(const Texture* texture, const QuadVertices& quad, const BlendFunc& blend)
{
    if (QuadVertices* out = allocateQuads(texture, 1, blend)) {
        *out = quad;
    }
}

void Renderer::drawQuads(const Texture* texture, const QuadVertices* quads, size_t count, const BlendFunc& blend)
{
    // With room for 16384 quads, 40000 are queued as 16384, 16384 and 7232. The chunks share
    // texture and blend mode, so where no flush falls between them they join one run.
    const size_t chunk = std::max<size_t>(m_Impl->capacity, 1);
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(chunk, count - done);
        QuadVertices* out = allocateQuads(texture, n, blend);
        if (!out) {
            return;
        }
        std::memcpy(static_cast<void*>(out), quads + done, n * sizeof(QuadVertices));
        done += n;
    }
}

void Renderer::drawSolidQuad(const QuadVertices& quad, const BlendFunc& blend)
{
    QuadVertices* out = allocateQuads(m_Impl->white.get(), 1, blend);
    if (!out) {
        return;
    }
    *out = quad;
    // Whatever texture coordinates the caller passed are replaced by the middle of the white
    // texel, so a quad's colour alone decides the result.
    for (Vertex* v : {&out->bl, &out->br, &out->tl, &out->tr}) {
        v->u = 0.5f;
        v->v = 0.5f;
    }
}

void Renderer::drawSolidRect(const AffineTransform& transform, const Rect& local, const Color4B& color)
{
    if (foldDim(QuadVertices::fromRect(transform, local, Rect(0.5f, 0.5f, 0.0f, 0.0f), color))) {
        return;
    }
    // An opaque fill needs no blending, which the software rasteriser pays per pixel.
    drawSolidQuad(QuadVertices::fromRect(transform, local, Rect(0.5f, 0.5f, 0.0f, 0.0f), color),
                  color.a == 255 ? BlendFunc::Disable : BlendFunc::AlphaPremultiplied);
}

namespace {

// The quad's area in pixels inside `clip`: exact for rectangles, scaled
// by the part of the bounding box inside for the rest.
double coveredPixels(const QuadVertices& q, const DesignToPixels& grid, const Rect& clip)
{
    const Vec2 p[4] = {q.bl.position, q.br.position, q.tr.position, q.tl.position};
    double twiceArea = 0.0;
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 0; i < 4; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % 4];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
    }
    const double box = static_cast<double>(x1 - x0) * (y1 - y0);
    if (box <= 0.0) {
        return 0.0;
    }
    const float sx = grid.scaleX;
    const float sy = grid.scaleY;
    const double cw =
        std::min(x1 * sx + grid.originX, clip.getMaxX()) - std::max(x0 * sx + grid.originX, clip.getMinX());
    const double ch =
        std::min(y1 * sy + grid.originY, clip.getMaxY()) - std::max(y0 * sy + grid.originY, clip.getMinY());
    if (cw <= 0.0 || ch <= 0.0) {
        return 0.0;
    }
    // The quad's share of its box, times the box's pixels inside the clip.
    return std::fabs(twiceArea) * 0.5 * (cw * ch) / box;
}

// Decides whether flush may use the plain program, which ignores vertex colours; a single tinted
// or translucent corner rules it out. All four bytes must be 255, so byte order does not matter.
bool allOpaqueWhite(const QuadVertices* quads, size_t count)
{
    static_assert(sizeof(Color4B) == sizeof(uint32_t));
    for (size_t i = 0; i < count; ++i) {
        for (const Vertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
            uint32_t rgba = 0;
            std::memcpy(&rgba, &v->color, sizeof(rgba));
            if (rgba != 0xffffffffu) {
                return false;
            }
        }
    }
    return true;
}

// Well inside llvmpipe's 1/256 pixel snapping and its 8-bit filter weights.
constexpr float ExactTolerance = 1.0f / 1024.0f;

bool onWhole(float value)
{
    return std::fabs(value - std::round(value)) <= ExactTolerance;
}

bool sameLength(float a, float b)
{
    // Signs are ignored so that mirrored quads, whose lengths run the other way, can match.
    return std::fabs(std::fabs(a) - std::fabs(b)) <= ExactTolerance;
}

// Whether the quad is an unrotated rectangle on whole pixels whose texels
// map one to one onto them (mirrored is fine).
bool isTexelExact(const QuadVertices& q, const Texture& texture, const DesignToPixels& grid)
{
    if (q.bl.position.y != q.br.position.y || q.tl.position.y != q.tr.position.y ||
        q.bl.position.x != q.tl.position.x || q.br.position.x != q.tr.position.x || q.bl.u != q.tl.u ||
        q.br.u != q.tr.u || q.bl.v != q.br.v || q.tl.v != q.tr.v) {
        return false;
    }
    const auto texW = static_cast<float>(texture.getPixelsWide());
    const auto texH = static_cast<float>(texture.getPixelsHigh());
    const float width = (q.br.position.x - q.bl.position.x) * grid.scaleX;
    const float height = (q.tl.position.y - q.bl.position.y) * grid.scaleY;
    return width != 0.0f && height != 0.0f && sameLength(width, (q.br.u - q.bl.u) * texW) &&
           sameLength(height, (q.tl.v - q.bl.v) * texH) && onWhole(q.bl.position.x * grid.scaleX + grid.originX) &&
           onWhole(q.bl.position.y * grid.scaleY + grid.originY) && onWhole(q.bl.u * texW) && onWhole(q.bl.v * texH);
}

} // namespace

bool Renderer::foldDim(const QuadVertices& quad)
{
    Impl& impl = *m_Impl;
    const Color4B color = quad.bl.color;
    if (!m_Initialized || !m_FoldDims || !impl.allBatched || !impl.clearedBlack || color.r != 0 || color.g != 0 ||
        color.b != 0 || color.a == 0 || color.a == 255 || !impl.clips.empty() || !impl.scissors.empty() ||
        impl.cutOut.active) {
        return false;
    }
    // Adding saturates, which scaling first would not: such a batch is left as it is.
    for (const DrawCommand& command : impl.commands) {
        if (command.blend.src != BlendFunc::DstColor && command.blend.dst == BlendFunc::One) {
            return false;
        }
    }
    // Only a dim over the whole design area, upright.
    const Vertex* corners[] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    float minX = quad.bl.position.x;
    float maxX = minX;
    float minY = quad.bl.position.y;
    float maxY = minY;
    for (const Vertex* v : corners) {
        if (!(v->color == color)) {
            return false;
        }
        minX = std::min(minX, v->position.x);
        maxX = std::max(maxX, v->position.x);
        minY = std::min(minY, v->position.y);
        maxY = std::max(maxY, v->position.y);
    }
    const bool upright = quad.bl.position.y == quad.br.position.y && quad.tl.position.y == quad.tr.position.y &&
                         quad.bl.position.x == quad.tl.position.x && quad.br.position.x == quad.tr.position.x;
    if (!upright || minX > 0.0f || minY > 0.0f || maxX < m_DesignSize.width || maxY < m_DesignSize.height) {
        return false;
    }
    // Black at alpha a over the picture is the picture times (1 - a). The
    // frame so far is still batched over black, and the ways it blends are
    // linear in its colours, so scaling them gives the same picture, but for
    // rounding, without a pass over every pixel. A quad that multiplies with
    // what is under it is already scaled through that.
    const int keep = 255 - color.a;
    for (const DrawCommand& command : impl.commands) {
        if (command.blend.src == BlendFunc::DstColor) {
            continue;
        }
        for (size_t i = command.first; i < command.first + command.count; ++i) {
            QuadVertices& q = impl.quads[i];
            for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                v->color.r = static_cast<uint8_t>((v->color.r * keep + 127) / 255);
                v->color.g = static_cast<uint8_t>((v->color.g * keep + 127) / 255);
                v->color.b = static_cast<uint8_t>((v->color.b * keep + 127) / 255);
            }
        }
    }
    m_Digest = mixWord(m_Digest, static_cast<uint64_t>(Op::FoldDim) << 8 | color.a);
    return true;
}

void Renderer::flush()
{
    Impl& impl = *m_Impl;
    if (impl.quadCount == 0) {
        impl.commands.clear();
        return;
    }
    impl.allBatched = false;
    // The picture stands for draws already in the digest.
    const size_t skip = impl.backdrop.inBatch ? 1 : 0;
    impl.backdrop.inBatch = false;
    if (impl.quadCount > skip) {
        m_Digest = mixBytes(m_Digest, impl.quads.data() + skip, (impl.quadCount - skip) * sizeof(QuadVertices));
    }
    for (const DrawCommand& command : impl.commands) {
        if (command.first == 0 && command.count == skip) {
            continue;
        }
        m_Digest = mixWord(m_Digest, command.texture->getName());
        m_Digest = mixWord(m_Digest, static_cast<uint64_t>(command.blend.src) << 32 | command.blend.dst);
        m_Digest = mixWord(m_Digest, command.count);
        m_Digest = mixBytes(m_Digest, &command.scissor, sizeof command.scissor);
    }
    if (m_Walking || impl.cutOut.capturing || impl.backdrop.skipping) {
        if (impl.cutOut.capturing && !m_Walking && !impl.backdrop.skipping) {
            impl.keepCutOutQuads();
        }
        impl.quadCount = 0;
        impl.commands.clear();
        return;
    }
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(impl.quadCount * sizeof(QuadVertices)),
                          impl.quads.data(), GL_STREAM_DRAW));
    const DesignToPixels grid = designToPixels();
    if (m_CountPixels) {
        const Rect view(grid.originX, grid.originY, m_DesignSize.width * grid.scaleX,
                        m_DesignSize.height * grid.scaleY);
        for (const DrawCommand& command : impl.commands) {
            const PixelRect& r = command.scissor;
            const Rect clip = r.width < 0 ? view
                                          : Rect(static_cast<float>(r.x), static_cast<float>(r.y),
                                                 static_cast<float>(r.width), static_cast<float>(r.height));
            for (size_t i = command.first; i < command.first + command.count; ++i) {
                m_PixelsCovered += coveredPixels(impl.quads[i], grid, clip);
            }
        }
    }
    const bool alphaTest = impl.writingStencil && impl.clips.back().alphaThreshold < 1.0f;
    if (alphaTest) {
        impl.use(impl.alphaTest);
        GL_CHECK(glUniform1f(impl.alphaTest.threshold, impl.clips.back().alphaThreshold));
    }
    for (const DrawCommand& command : impl.commands) {
        impl.applyScissor(command.scissor);
        if (!alphaTest) {
            impl.use(allOpaqueWhite(&impl.quads[command.first], command.count) ? impl.plain : impl.normal);
        }
        const GLuint name = command.texture->getName();
        if (name != impl.boundTexture) {
            impl.bindTexture(name);
        }
        if (!(command.blend == impl.blend)) {
            GL_CHECK(glBlendFunc(command.blend.src, command.blend.dst));
            impl.blend = command.blend;
        }
        // A filtered picture shown texel for texel samples each texel at its
        // centre, where linear filtering gives the texel itself: with the
        // driver's profile such runs are drawn with nearest sampling, and the
        // picture does not change.
        const bool filtered = impl.profile.nearestForTexelExact && command.texture->isAntiAliased();
        const QuadVertices* quads = &impl.quads[command.first];
        for (size_t done = 0; done < command.count;) {
            const bool exact = filtered && isTexelExact(quads[done], *command.texture, grid);
            size_t end = done + 1;
            while (end < command.count && (!filtered || isTexelExact(quads[end], *command.texture, grid) == exact)) {
                ++end;
            }
            if (filtered) {
                impl.setNearest(exact);
            }
            impl.drawElements(command.first + done, end - done);
            done = end;
        }
        impl.setNearest(false);
        ++m_DrawCalls;
        m_QuadsDrawn += static_cast<uint32_t>(command.count);
    }
    // What draws on the surface next without a batch (clears, copies) sees the scissor of now.
    impl.applyScissor(impl.currentScissor());
    impl.quadCount = 0;
    impl.commands.clear();
}

// Level n of the stencil owns bit n. Content of level n passes where every
// bit 0..n says "inside" (1, or 0 for an inverted level).
namespace {

void applyClipTest(const std::vector<ClipLevel>& clips)
{
    GLuint reference = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i].inverted) {
            // For a normal, an inverted and a normal level the reference is binary 101, or 5, and
            // the mask is 7. Stencil bits above the open levels are masked out, so stale values
            // there have no effect.
            reference |= 1u << i;
        }
    }
    const GLuint mask = (1u << clips.size()) - 1u;
    GL_CHECK(glStencilFunc(GL_EQUAL, static_cast<GLint>(reference), mask));
    GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
}

} // namespace

bool Renderer::beginStencil(bool inverted, float alphaThreshold)
{
    Impl& impl = *m_Impl;
    if (!m_Initialized) {
        return false;
    }
    if (isWritingStencil()) {
        logAt(LogLevel::Error, "Renderer: a stencil cannot begin inside another stencil's drawing");
        return false;
    }
    if (impl.clips.size() >= MaxStencilDepth) {
        logAt(LogLevel::Error, "Renderer: clips nested deeper than %d are not clipped", MaxStencilDepth);
        return false;
    }
    flush();
    m_Digest = mixWord(mixFloat(mixWord(m_Digest, static_cast<uint64_t>(Op::BeginStencil)), alphaThreshold), inverted);
    if (m_Walking || impl.backdrop.skipping) {
        impl.clips.push_back({inverted, alphaThreshold});
        impl.writingStencil = true;
        return true;
    }
    if (!impl.targetHasStencil && inverted && impl.clips.empty() && !impl.cutOut.active) {
        beginCutOut(alphaThreshold);
        return true;
    }
    if (!impl.targetHasStencil && !impl.layer.isEntered()) {
        if (!impl.layer.enter(impl.target, m_SurfaceWidth, m_SurfaceHeight)) {
            return false;
        }
        impl.boundTexture = 0;
        ++m_LayerCopies;
    }
    const GLuint bit = 1u << impl.clips.size();
    impl.clips.push_back({inverted, alphaThreshold});
    impl.writingStencil = true;
    ++m_StencilClips;
    GL_CHECK(glEnable(GL_STENCIL_TEST));
    GL_CHECK(glStencilMask(bit));
    GL_CHECK(glClear(GL_STENCIL_BUFFER_BIT));
    GL_CHECK(glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), bit));
    GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE));
    GL_CHECK(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
    return true;
}

void Renderer::beginClippedContent()
{
    Impl& impl = *m_Impl;
    if (impl.cutOut.capturing) {
        cutOutContent();
        return;
    }
    if (!impl.writingStencil) {
        return;
    }
    flush();
    m_Digest = mixWord(m_Digest, static_cast<uint64_t>(Op::ClippedContent));
    impl.writingStencil = false;
    if (m_Walking || impl.backdrop.skipping) {
        return;
    }
    GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    GL_CHECK(glStencilMask(0));
    applyClipTest(impl.clips);
}

void Renderer::endStencilClip()
{
    Impl& impl = *m_Impl;
    if (impl.clips.empty()) {
        if (impl.cutOut.active) {
            endCutOut();
        }
        return;
    }
    flush();
    m_Digest = mixWord(m_Digest, static_cast<uint64_t>(Op::EndStencil));
    if (m_Walking || impl.backdrop.skipping) {
        impl.writingStencil = false;
        impl.clips.pop_back();
        return;
    }
    if (impl.writingStencil) {
        impl.writingStencil = false;
        GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        GL_CHECK(glStencilMask(0));
    }
    impl.clips.pop_back();
    if (impl.clips.empty()) {
        GL_CHECK(glDisable(GL_STENCIL_TEST));
        leaveLayer();
    } else {
        applyClipTest(impl.clips);
    }
}

int Renderer::getStencilDepth() const
{
    return static_cast<int>(m_Impl->clips.size()) + (m_Impl->cutOut.active ? 1 : 0);
}

bool Renderer::isWritingStencil() const
{
    return m_Impl->writingStencil || m_Impl->cutOut.capturing;
}

void Renderer::beginCutOut(float alphaThreshold)
{
    CutOut& cut = m_Impl->cutOut;
    cut.active = true;
    cut.capturing = true;
    cut.alphaThreshold = alphaThreshold;
    cut.quads.clear();
    cut.commands.clear();
    cut.rect = {};
    ++m_StencilClips;
}

void Renderer::cutOutContent()
{
    Impl& impl = *m_Impl;
    CutOut& cut = impl.cutOut;
    flush();
    cut.capturing = false;
    m_Digest = mixWord(m_Digest, static_cast<uint64_t>(Op::ClippedContent));
    if (cut.quads.empty()) {
        return;
    }
    // The stencil's bounds in pixels, a pixel wider all round than its
    // quads reach, inside the surface and the scissor.
    float x0 = cut.quads[0].bl.position.x;
    float x1 = x0;
    float y0 = cut.quads[0].bl.position.y;
    float y1 = y0;
    for (const QuadVertices& q : cut.quads) {
        for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            x0 = std::min(x0, v->position.x), x1 = std::max(x1, v->position.x);
            y0 = std::min(y0, v->position.y), y1 = std::max(y1, v->position.y);
        }
    }
    const DesignToPixels grid = designToPixels();
    const int px0 = static_cast<int>(std::floor(x0 * grid.scaleX + grid.originX)) - 1;
    const int px1 = static_cast<int>(std::ceil(x1 * grid.scaleX + grid.originX)) + 1;
    const int py0 = static_cast<int>(std::floor(y0 * grid.scaleY + grid.originY)) - 1;
    const int py1 = static_cast<int>(std::ceil(y1 * grid.scaleY + grid.originY)) + 1;
    PixelRect rect = intersect({px0, py0, px1 - px0, py1 - py0}, {0, 0, m_SurfaceWidth, m_SurfaceHeight});
    if (!impl.scissors.empty()) {
        rect = intersect(rect, impl.scissors.back());
    }
    cut.rect = rect;
    if (rect.width > 0 && rect.height > 0) {
        impl.saveCutOutPixels(rect);
    }
}

void Renderer::endCutOut()
{
    Impl& impl = *m_Impl;
    CutOut& cut = impl.cutOut;
    if (cut.capturing) {
        cutOutContent();
    }
    flush();
    m_Digest = mixWord(m_Digest, static_cast<uint64_t>(Op::EndStencil));
    cut.active = false;
    if (cut.rect.width > 0 && cut.rect.height > 0 && !cut.quads.empty()) {
        impl.restoreCutOutPixels();
        if (m_CountPixels) {
            m_PixelsCovered += 2.0 * cut.rect.width * cut.rect.height;
        }
    }
}

void Renderer::pushScissor(const Rect& worldRect)
{
    Impl& impl = *m_Impl;
    const DesignToPixels grid = designToPixels();
    // Rounded edges take exactly the pixels whose centres a quad of this rectangle would cover.
    const int x0 = roundToPixel(grid.originX + worldRect.getMinX() * grid.scaleX);
    const int x1 = roundToPixel(grid.originX + worldRect.getMaxX() * grid.scaleX);
    const int y0 = roundToPixel(grid.originY + worldRect.getMinY() * grid.scaleY);
    const int y1 = roundToPixel(grid.originY + worldRect.getMaxY() * grid.scaleY);
    PixelRect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!impl.scissors.empty()) {
        rect = intersect(rect, impl.scissors.back());
    }
    // The batch goes on: each of its runs keeps the scissor it was drawn in.
    impl.scissors.push_back(rect);
    m_Digest =
        mixWord(mixWord(mixWord(m_Digest, static_cast<uint64_t>(Op::PushScissor)),
                        static_cast<uint64_t>(static_cast<uint32_t>(rect.x)) << 32 | static_cast<uint32_t>(rect.y)),
                static_cast<uint64_t>(static_cast<uint32_t>(rect.width)) << 32 | static_cast<uint32_t>(rect.height));
    if (!m_Walking) {
        ++m_ScissorClips;
    }
}

void Renderer::popScissor()
{
    Impl& impl = *m_Impl;
    if (impl.scissors.empty()) {
        return;
    }
    impl.scissors.pop_back();
    m_Digest = mixWord(m_Digest, static_cast<uint64_t>(Op::PopScissor));
}

// Flushes first so that queued quads are part of the result. It reads the framebuffer bound now,
// which inside a stencil clip may be the layer. Rows come bottom first, and a size of zero or less
// gives an empty vector.
std::vector<Color4B> Renderer::readPixels(int x, int y, int width, int height)
{
    flush();
    std::vector<Color4B> pixels(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)));
    if (pixels.empty()) {
        return pixels;
    }
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_CHECK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    return pixels;
}

Color4B Renderer::readPixel(int x, int y)
{
    flush();
    Color4B pixel{0, 0, 0, 0};
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_CHECK(glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel));
    return pixel;
}

// Saves the whole surface. Call it while the framebuffer holding the picture is bound, as the
// pixels come from readPixels.
bool Renderer::savePNG(const std::string& path)
{
    const int width = m_SurfaceWidth;
    const int height = m_SurfaceHeight;
    std::vector<Color4B> pixels = readPixels(0, 0, width, height);
    if (pixels.empty()) {
        logAt(LogLevel::Error, "Renderer: nothing to save to [%s]", path.c_str());
        return false;
    }
    std::vector<Color4B> flipped(pixels.size());
    // GL's first row is the bottom one and PNG's is the top: at height 3, output row 0 takes input
    // row 2.
    for (int row = 0; row < height; ++row) {
        std::memcpy(&flipped[static_cast<size_t>(row) * static_cast<size_t>(width)],
                    &pixels[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width)],
                    static_cast<size_t>(width) * sizeof(Color4B));
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), width * 4)) {
        logAt(LogLevel::Error, "Renderer: cannot write PNG [%s]", path.c_str());
        return false;
    }
    return true;
}

} // namespace engine
