#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLCheck.h"
#include "engine/render/PngDecoder.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <memory>
#include <vector>

namespace engine {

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
    const std::string bytes = files.isFileExist(path) ? files.getStringFromFile(path) : std::string();
    if (bytes.empty()) {
        logAt(LogLevel::Error, "Texture: cannot load image [%s]: no such file or an empty one", path.c_str());
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    PngDecoder::Image image;
    std::string error;
    if (!PngDecoder::decode(bytes, maxSize, image, error)) {
        logAt(LogLevel::Error, "Texture: cannot load image [%s]: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    Texture* texture = createWithRgba(image.rgba.data(), image.width, image.height);
    if (texture) {
        texture->m_Path = path;
    }
    return texture;
}

Texture::~Texture()
{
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
    std::vector<uint8_t> premultiplied(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = pixels[i * 4 + 3];
        for (size_t c = 0; c < 3; ++c) {
            const size_t to = bgra ? 2 - c : c;
            premultiplied[i * 4 + to] = static_cast<uint8_t>((pixels[i * 4 + c] * alpha + 127) / 255);
        }
        premultiplied[i * 4 + 3] = static_cast<uint8_t>(alpha);
    }
    if (!m_Name) {
        GL_CHECK(glGenTextures(1, &m_Name));
    }
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_Name));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                          premultiplied.data()));
    // Sizes need not be powers of two, which GLES 2 allows only with clamping and no mipmaps.
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    m_Width = width;
    m_Height = height;
    return true;
}

namespace {

void setFilter(uint32_t name, GLint filter)
{
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
}

} // namespace

void Texture::setAntiAliasTexParameters()
{
    setFilter(m_Name, GL_LINEAR);
}

void Texture::setAliasTexParameters()
{
    setFilter(m_Name, GL_NEAREST);
}

} // namespace engine
