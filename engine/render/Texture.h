#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A part of a picture worth drawing, in texels of the picture's region
// (origin top-left): neighbouring cells of one row that show something.
struct PicturePart {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// An 8-bit RGBA GL texture, stored in BGRA order where GL takes it (Mesa's
// software rasteriser samples only that on its fast path). Pixels are stored
// with premultiplied alpha; the data handed to the loaders is straight alpha
// and premultiplied on upload.
//
// Created and destroyed while the GL context that owns it is current.
// Sprites and labels retain the textures they draw; the TextureCache holds
// one more reference per loaded file until it is asked to drop it.
class Texture : public Ref {
public:
    // Straight-alpha RGBA8 rows, bottom row last (as image files store them).
    static Texture* createWithRgba(const uint8_t* pixels, int width, int height);
    // Decodes a PNG (or any format stb_image reads) at an asset path; null and one log line on failure.
    static Texture* createWithFile(const std::string& path);
    // Room for a copy of the surface (glCopyTexSubImage2D), sampled nearest.
    // Its texels are the renderer's to track: making or filling it does not
    // count as a texture change.
    static Texture* createForCopy(int width, int height);
    // Gives the bound texture width x height texels of `format`, unfilled,
    // clamped and sampled nearest: a picture of the surface, texel for pixel.
    static void allocateCopyStorage(uint32_t format, int width, int height);
    // The GL format of a texture made by createForCopy.
    uint32_t getCopyFormat() const { return m_CopyFormat; }
    ~Texture() override;

    // With no GL context (the run verifier), textures keep only their size,
    // read from the picture's header: play needs the sizes, never the texels.
    static void setSizesOnly(bool sizesOnly);
    static bool isSizesOnly();

    bool initWithRgba(const uint8_t* pixels, int width, int height);

    int getPixelsWide() const { return m_Width; }
    int getPixelsHigh() const { return m_Height; }
    Size getContentSize() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }
    uint32_t getName() const { return m_Name; }
    // The asset path it was loaded from, empty for textures made from memory.
    const std::string& getPath() const { return m_Path; }

    // Whether every texel of `rect` (texture pixels, origin top-left) and of
    // the ring of texels around it, which linear filtering reaches at the
    // edges, is opaque. Such a picture drawn at full opacity needs no blending.
    bool isOpaque(const Rect& rect) const;
    // The parts of the picture at `rect` that show anything: large, mostly
    // clear pictures (arches, road marks) then cost the rasteriser only what
    // they show. Empty when the picture is small or has no clear cell.
    std::vector<PicturePart> partsOf(const Rect& rect) const;

    // Linear filtering (the default) for scaled art, nearest for pixel-exact tests and fonts.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliased() const { return m_AntiAliased; }

    // Counts every upload and filter change of any texture: a picture drawn
    // from the same quads looks different after one.
    static uint64_t getChangeCount();

private:
    Texture() = default;
    // Straight-alpha RGBA8 rows, premultiplied and reordered in place.
    bool upload(uint8_t* pixels, int width, int height);

    uint32_t m_Name = 0;
    bool m_AntiAliased = true;
    uint32_t m_CopyFormat = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Path;
    enum class Coverage { Clear, Opaque, Mixed };
    // The texels of [x0, x1) x [y0, y1) and the ring around them.
    Coverage coverage(int x0, int y0, int x1, int y1) const;

    // One bit per texel, rows of whole words: set where the texel is opaque,
    // and where it is not wholly clear. Each word pair is kept once, and the
    // rows hold their number: most are all clear or all opaque, and the
    // bits of a large page took 2 MiB.
    struct MaskWords {
        uint64_t opaque = 0;
        uint64_t visible = 0;
    };
    MaskWords maskWords(size_t word) const
    {
        return m_MaskWords[m_ShortIndex.empty() ? m_LongIndex[word] : m_ShortIndex[word]];
    }
    void keepMasks(const std::vector<uint64_t>& opaque, const std::vector<uint64_t>& visible);
    std::vector<MaskWords> m_MaskWords;
    std::vector<uint16_t> m_ShortIndex;
    std::vector<uint32_t> m_LongIndex;
    size_t m_WordsPerRow = 0;
};

} // namespace engine
