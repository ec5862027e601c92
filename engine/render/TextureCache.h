#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

// Textures loaded from image files, one per asset path.
//
// One per process, tied to the GL context current while loading: call
// removeAllTextures() before that context goes away.
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of an image file (asset path), loaded on first use; null and one log line when unreadable.
    Texture* addImage(const std::string& path);
    Texture* getTextureForKey(const std::string& path) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Bytes of texels the cached textures hold in the driver, and how many there are.
    size_t getTextureBytes() const;
    size_t getTextureCount() const { return m_Textures.size(); }
    void forEachTexture(const std::function<void(const Texture&)>& visit) const;

private:
    TextureCache() = default;

    std::unordered_map<std::string, RefPtr<Texture>> m_Textures;
};

} // namespace engine
