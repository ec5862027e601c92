#include "engine/render/TextureCache.h"

#include <vector>

namespace engine {

namespace {

TextureCache* g_Instance = nullptr;

} // namespace

TextureCache* TextureCache::getInstance()
{
    if (!g_Instance) {
        g_Instance = new TextureCache();
    }
    return g_Instance;
}

void TextureCache::destroyInstance()
{
    delete g_Instance;
    g_Instance = nullptr;
}

Texture* TextureCache::addImage(const std::string& path)
{
    if (Texture* known = getTextureForKey(path)) {
        return known;
    }
    Texture* texture = Texture::createWithFile(path);
    if (texture) {
        m_Textures.emplace(path, texture);
    }
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const
{
    auto it = m_Textures.find(path);
    return it == m_Textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture)
{
    std::erase_if(m_Textures, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void TextureCache::removeTextureForKey(const std::string& path)
{
    m_Textures.erase(path);
}

void TextureCache::removeUnusedTextures()
{
    std::erase_if(m_Textures, [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures()
{
    m_Textures.clear();
}

} // namespace engine
