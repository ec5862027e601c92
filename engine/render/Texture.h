#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <string>

namespace engine {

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
    ~Texture() override;

    bool initWithRgba(const uint8_t* pixels, int width, int height);

    int getPixelsWide() const { return m_Width; }
    int getPixelsHigh() const { return m_Height; }
    Size getContentSize() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }
    uint32_t getName() const { return m_Name; }
    // The asset path it was loaded from, empty for textures made from memory.
    const std::string& getPath() const { return m_Path; }

    // Linear filtering (the default) for scaled art, nearest for pixel-exact tests and fonts.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

private:
    Texture() = default;

    uint32_t m_Name = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Path;
};

} // namespace engine
