/*
 * Turns PNG files and raw RGBA pixels into GL textures with premultiplied alpha, and remembers
 * which texels are opaque or visible. Both loaders end in upload(), which rewrites the pixels in
 * place, builds one bit per texel for each question, passes the bits to keepMasks() and fills the
 * GL texture. coverage() reads those bits back for isOpaque() and partsOf(). In sizes-only mode
 * the loaders return before any GL call, so the masks stay empty and coverage() can only answer
 * Mixed. Outside that mode the GL context must be current.
 */
#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLCheck.h"
#include "engine/render/PngDecoder.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Read at the moment of each load, so switching it leaves textures that already exist as they are.
bool g_SizesOnly = false;

// Reads four bytes, most significant first: 00 00 01 00 gives 256. The caller must have checked
// that at + 4 lies within the string.
uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // char may be signed: without the cast a byte of 0x80 or more would sign-extend and set
        // all the bits above it.
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The size in a PNG's header chunk, which comes first after the signature.
bool pngSize(const std::string& bytes, int& width, int& height)
{
    static constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes hold the signature (0-7), the chunk length (8-11), its type (12-15), the width
    // (16-19) and the height (20-23). The length test comes first so that the reads below stay
    // inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, Signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    const uint32_t w = bigEndian32(bytes, 16);
    const uint32_t h = bigEndian32(bytes, 20);
    // Keeps both casts to int in range. It is a fixed bound, as there may be no GL context to ask
    // for the real limit.
    constexpr uint32_t Largest = 1u << 16;
    if (w == 0 || h == 0 || w > Largest || h > Largest) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

void Texture::setSizesOnly(bool sizesOnly)
{
    g_SizesOnly = sizesOnly;
}

bool Texture::isSizesOnly()
{
    return g_SizesOnly;
}

// The result is autoreleased, so a caller that keeps it must retain it. A failed texture is
// deleted directly because it has not yet been handed to the autorelease pool.
Texture* Texture::createWithRgba(const uint8_t* pixels, int width, int height)
{
    auto* texture = new Texture();
    if (!texture->initWithRgba(pixels, width, height)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createWithFile(const std::string& path)
{
    const FileUtils& files = FileUtils::getInstance();
    // A missing file becomes an empty string, so one test below covers both failures.
    const std::string bytes = files.isFileExist(path) ? files.getStringFromFile(path) : std::string();
    if (bytes.empty()) {
        logAt(LogLevel::Error, "Texture: cannot load image [%s]: no such file or an empty one", path.c_str());
        return nullptr;
    }
    // Only the header is read here: a PNG with damaged pixel data passes, and a picture in another
    // format is refused.
    if (g_SizesOnly) {
        int width = 0;
        int height = 0;
        if (!pngSize(bytes, width, height)) {
            logAt(LogLevel::Error, "Texture: cannot load image [%s]: not a PNG of a usable size", path.c_str());
            return nullptr;
        }
        // m_Name stays 0 and the masks stay empty, so the destructor has nothing to delete and
        // isOpaque() answers false.
        auto* texture = new Texture();
        texture->m_Width = width;
        texture->m_Height = height;
        texture->m_Path = path;
        texture->autorelease();
        return texture;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    PngDecoder::Image image;
    std::string error;
    if (!PngDecoder::decode(bytes, maxSize, image, error)) {
        logAt(LogLevel::Error, "Texture: cannot load image [%s]: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    auto* texture = new Texture();
    // upload() overwrites image.rgba, which is local and not needed afterwards. It logs its own
    // reason for a failure, so nothing is logged here.
    if (!texture->upload(image.rgba.data(), image.width, image.height)) {
        delete texture;
        return nullptr;
    }
    texture->m_Path = path;
    texture->autorelease();
    return texture;
}

Texture::~Texture()
{
    // The name is 0 for sizes-only textures and for those whose first upload was refused.
    if (m_Name) {
        glDeleteTextures(1, &m_Name);
    }
}

bool Texture::initWithRgba(const uint8_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) {
        logAt(LogLevel::Error, "Texture: bad image data [%d x %d]", width, height);
        return false;
    }
    // Nothing reaches GL, so the change count does not move either.
    if (g_SizesOnly) {
        m_Width = width;
        m_Height = height;
        return true;
    }
    // upload() writes into its buffer and the caller's pixels are const, hence the copy. The sizes
    // are widened before multiplying: 32768 x 32768 x 4 is 2^32, more than an int holds.
    std::vector<uint8_t> copy(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return upload(copy.data(), width, height);
}

namespace {
uint64_t g_TextureChanges = 0;
}

uint64_t Texture::getChangeCount()
{
    return g_TextureChanges;
}

// Returns null without a log line for an empty size. The masks are never filled for such a
// texture, so isOpaque() is false whatever is copied into it.
Texture* Texture::createForCopy(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* texture = new Texture();
    GL_CHECK(glGenTextures(1, &texture->m_Name));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, texture->m_Name));
    // The surface's own order where GL takes it, as upload() does: the copy then needs no swizzle.
    const GLenum format = gl::hasExtension("GL_EXT_texture_format_BGRA8888") ? GL_BGRA_EXT : GL_RGBA;
    allocateCopyStorage(format, width, height);
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    texture->autorelease();
    // Matches the nearest filter that allocateCopyStorage() has just set; the member's default is
    // true.
    texture->m_AntiAliased = false;
    texture->m_CopyFormat = format;
    texture->m_Width = width;
    texture->m_Height = height;
    return texture;
}

// Acts on whatever is bound to GL_TEXTURE_2D, so the caller binds before and unbinds after. GLES 2
// wants the internal format equal to the pixel format, which is why `format` is passed twice.
void Texture::allocateCopyStorage(uint32_t format, int width, int height)
{
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                          nullptr));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    // GL's default minifying filter expects mipmaps; with none present the texture would be
    // incomplete and sample as black.
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
}

// Checks the size, premultiplies, records the masks, then fills the GL texture. A refused call
// returns before the masks, the row width or the size are touched, so a picture uploaded earlier
// stays consistent.
bool Texture::upload(uint8_t* pixels, int width, int height)
{
    // Counted before the checks, so a refused upload moves the count too. Compare it for change;
    // it is not a number of textures.
    ++g_TextureChanges;
    if (!pixels || width <= 0 || height <= 0) {
        logAt(LogLevel::Error, "Texture: bad image data [%d x %d]", width, height);
        return false;
    }
    // If the query writes nothing this stays 0, and every size is refused below.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        logAt(LogLevel::Error, "Texture: [%d x %d] exceeds the largest texture %d", width, height, maxSize);
        return false;
    }
    // Premultiplied in the texture, so linear filtering never bleeds colour from transparent texels.
    // Mesa's software rasteriser samples only BGRA textures on its fast path
    // for rectangles, and the surface it draws into is BGRA too.
    const bool bgra = gl::hasExtension("GL_EXT_texture_format_BGRA8888");
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // In place: a decoded page is large, and a second copy of it raised the peak of memory.
    uint8_t* premultiplied = pixels;
    // Rounds up to whole words, so each row starts on a fresh one: 64 texels take 1 word, 65 take
    // 2.
    m_WordsPerRow = (static_cast<size_t>(width) + 63) / 64;
    std::vector<uint64_t> opaqueBits(m_WordsPerRow * static_cast<size_t>(height), 0);
    std::vector<uint64_t> visibleBits(m_WordsPerRow * static_cast<size_t>(height), 0);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = pixels[i * 4 + 3];
        if (alpha != 0) {
            const size_t row = i / static_cast<size_t>(width);
            const size_t column = i % static_cast<size_t>(width);
            // Column 70 is bit 6 of the row's word 1.
            const uint64_t bit = uint64_t{1} << (column % 64);
            // Every opaque texel is also marked visible; one with alpha 1 to 254 is marked visible
            // only.
            visibleBits[row * m_WordsPerRow + column / 64] |= bit;
            if (alpha == 255) {
                opaqueBits[row * m_WordsPerRow + column / 64] |= bit;
            }
        }
        // All three colours are worked out before any is written: in BGRA order red lands where
        // blue was, and blue would be lost before it was read. Alpha keeps its place in both
        // orders.
        uint8_t rgb[3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest: colour 50 at alpha 100 gives 5127 / 255 = 20, where
            // plain division gives 19. Alpha 255 leaves the colour unchanged.
            rgb[c] = static_cast<uint8_t>((pixels[i * 4 + c] * alpha + 127) / 255);
        }
        for (size_t c = 0; c < 3; ++c) {
            premultiplied[i * 4 + (bgra ? 2 - c : c)] = rgb[c];
        }
    }
    keepMasks(opaqueBits, visibleBits);
    opaqueBits = {};
    visibleBits = {};
    // A second upload into the same object reuses its GL name.
    if (!m_Name) {
        GL_CHECK(glGenTextures(1, &m_Name));
    }
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_Name));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                          premultiplied));
    // Sizes need not be powers of two, which GLES 2 allows only with clamping and no mipmaps.
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    m_AntiAliased = true;
    m_Width = width;
    m_Height = height;
    return true;
}

// Stores each distinct pair of words once and a number for each position. Positions holding pairs
// A, B, A give the table {A, B} and the index 0, 1, 0.
void Texture::keepMasks(const std::vector<uint64_t>& opaque, const std::vector<uint64_t>& visible)
{
    struct PairHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& p) const
        {
            // Without the multiplication, every pair whose two words are equal would hash to 0,
            // and that is the case wherever no texel is partly transparent.
            return std::hash<uint64_t>()(p.first * 0x9e3779b97f4a7c15ull ^ p.second);
        }
    };
    std::unordered_map<std::pair<uint64_t, uint64_t>, uint32_t, PairHash> numbers;
    std::vector<uint32_t> index(opaque.size());
    m_MaskWords.clear();
    for (size_t i = 0; i < opaque.size(); ++i) {
        // The size of the table is the slot a new pair is about to take. For a known pair
        // try_emplace changes nothing and yields the number stored earlier.
        const auto [it, added] =
            numbers.try_emplace({opaque[i], visible[i]}, static_cast<uint32_t>(m_MaskWords.size()));
        if (added) {
            m_MaskWords.push_back({opaque[i], visible[i]});
        }
        index[i] = it->second;
    }
    m_MaskWords.shrink_to_fit();
    // Just one index may be filled: maskWords() picks the long one whenever the short one is
    // empty.
    m_ShortIndex.clear();
    m_LongIndex.clear();
    // 0x10000 pairs are numbered 0 to 65535, which still fits 16 bits; one pair more needs the
    // long index.
    if (m_MaskWords.size() <= 0x10000) {
        m_ShortIndex.reserve(index.size());
        for (const uint32_t number : index) {
            m_ShortIndex.push_back(static_cast<uint16_t>(number));
        }
    } else {
        m_LongIndex = std::move(index);
    }
}

// Tests a row one 64-bit word at a time instead of texel by texel. The clamping below also keeps
// every word number inside the index.
Texture::Coverage Texture::coverage(int x0, int y0, int x1, int y1) const
{
    // Linear filtering reaches half a texel past the edge; beyond the
    // texture's edge the sampler repeats the edge texel.
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(m_Width, x1 + 1);
    y1 = std::min(m_Height, y1 + 1);
    // Mixed promises nothing: isOpaque() then says false and partsOf() keeps the cell.
    if (m_MaskWords.empty() || x0 >= x1 || y0 >= y1) {
        return Coverage::Mixed;
    }
    bool allOpaque = true;
    bool anyVisible = false;
    for (int y = y0; y < y1; ++y) {
        const size_t row = static_cast<size_t>(y) * m_WordsPerRow;
        for (int x = x0; x < x1;) {
            const int bit = x % 64;
            const int span = std::min(64 - bit, x1 - x);
            // For x = 70 and x1 = 80, bit is 6 and span is 10, giving ten ones shifted up by 6. A
            // full word is handled apart because shifting a 64-bit value by 64 is undefined.
            const uint64_t mask = (span == 64 ? ~uint64_t{0} : ((uint64_t{1} << span) - 1)) << bit;
            const size_t word = row + static_cast<size_t>(x / 64);
            const MaskWords bits = maskWords(word);
            allOpaque = allOpaque && (bits.opaque & mask) == mask;
            anyVisible = anyVisible || (bits.visible & mask) != 0;
            // One texel that is not opaque and one that shows settle the answer; no later word can
            // change it.
            if (!allOpaque && anyVisible) {
                return Coverage::Mixed;
            }
            x += span;
        }
    }
    return allOpaque ? Coverage::Opaque : Coverage::Clear;
}

bool Texture::isOpaque(const Rect& rect) const
{
    if (rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
        return false;
    }
    // A frame from a damaged sheet may lie far outside the texture: clamp
    // before the cast, which would overflow.
    const auto edge = [](float v, int limit) {
        if (!(v > -1.0f)) { // NaN too
            return -1;
        }
        // Edges end up in -1 to limit + 1. The extra step matters: for a limit of 256, a rect
        // starting at 300 becomes 257, coverage() widens that to 256, and the range is empty.
        // Clamping to 256 would have tested the last column instead.
        return v < static_cast<float>(limit) + 1.0f ? static_cast<int>(v) : limit + 1;
    };
    // Rounding outwards takes in every texel the rect touches even partly.
    return coverage(edge(std::floor(rect.getMinX()), m_Width), edge(std::floor(rect.getMinY()), m_Height),
                    edge(std::ceil(rect.getMaxX()), m_Width),
                    edge(std::ceil(rect.getMaxY()), m_Height)) == Coverage::Opaque;
}

// Scans bands of 32 rows and joins neighbouring cells that are not clear into one part. The list
// is empty for a refused region, for one without a clear cell and for one that is wholly clear.
std::vector<PicturePart> Texture::partsOf(const Rect& rect) const
{
    // Cells this big keep a large picture to a few dozen quads.
    constexpr int Cell = 32;
    std::vector<PicturePart> parts;
    // Written as a negated "inside" test so that NaN edges are refused too, before the casts
    // below.
    if (!(rect.getMinX() >= 0.0f && rect.getMinY() >= 0.0f && rect.getMaxX() <= static_cast<float>(m_Width) &&
          rect.getMaxY() <= static_cast<float>(m_Height))) {
        return parts;
    }
    const int left = static_cast<int>(rect.getMinX());
    const int top = static_cast<int>(rect.getMinY());
    const int width = static_cast<int>(rect.size.width);
    const int height = static_cast<int>(rect.size.height);
    // Only whole-texel regions split exactly; small pictures gain nothing.
    if (static_cast<float>(left) != rect.getMinX() || static_cast<float>(top) != rect.getMinY() ||
        static_cast<float>(width) != rect.size.width || static_cast<float>(height) != rect.size.height ||
        width < 2 * Cell || height < 2 * Cell) {
        return parts;
    }
    bool anyClear = false;
    for (int y = 0; y < height; y += Cell) {
        const int y1 = std::min(height, y + Cell);
        int runStart = -1;
        for (int x = 0; x < width; x += Cell) {
            const int x1 = std::min(width, x + Cell);
            // The cell is offset into texture coordinates, while the parts stay relative to the
            // region. coverage() includes the surrounding ring, so a cell next to a visible texel
            // is kept and filtering loses no fringe at the cut.
            const bool clear = coverage(left + x, top + y, left + x1, top + y1) == Coverage::Clear;
            anyClear = anyClear || clear;
            // With a width of 100 the cells start at 0, 32, 64 and 96. If the first and last are
            // clear, a run opens at 32 and closes at 96, giving one part from 32 to 96.
            if (clear && runStart >= 0) {
                parts.push_back({static_cast<float>(runStart), static_cast<float>(y), static_cast<float>(x),
                                 static_cast<float>(y1)});
                runStart = -1;
            } else if (!clear && runStart < 0) {
                runStart = x;
            }
        }
        // A run that touches the right edge meets no clear cell to close it.
        if (runStart >= 0) {
            parts.push_back({static_cast<float>(runStart), static_cast<float>(y), static_cast<float>(width),
                             static_cast<float>(y1)});
        }
    }
    // With nothing clear the parts are just full-width strips that save no drawing.
    if (!anyClear) {
        parts.clear();
    }
    return parts;
}

namespace {

// Name 0 belongs to a texture without GL storage, so no GL call is made for it. Otherwise the 2D
// binding is left at 0, not at what was bound before.
void setFilter(uint32_t name, GLint filter)
{
    if (name == 0) {
        return;
    }
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
}

} // namespace

// The flag and the count change even without a GL texture, and even if the filter was already
// linear.
void Texture::setAntiAliasTexParameters()
{
    setFilter(m_Name, GL_LINEAR);
    m_AntiAliased = true;
    ++g_TextureChanges;
}

void Texture::setAliasTexParameters()
{
    setFilter(m_Name, GL_NEAREST);
    m_AntiAliased = false;
    ++g_TextureChanges;
}

} // namespace engine
