/*
 * Maps asset paths to loaded textures so that one file is uploaded once and shared. A request is
 * normalised to a key, looked up, and loaded and stored only on a miss; lookup and removal by path
 * go through the same normalisation. Each entry holds a reference, so removing it frees the
 * texture only when no one else retains it.
 */
#include "engine/render/TextureCache.h"

#include <filesystem>
#include <vector>

namespace engine {

namespace {

TextureCache* g_Instance = nullptr;

// Sheets in different folders name shared pages by relative paths
// ("res/npc/../pages/play_1.png"); one key per file keeps one texture per page.
std::string cacheKey(const std::string& path)
{
    // The path above becomes "res/pages/play_1.png", with forward slashes on every platform.
    return std::filesystem::path(path).lexically_normal().generic_string();
}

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
    const std::string key = cacheKey(path);
    if (Texture* known = getTextureForKey(key)) {
        return known;
    }
    Texture* texture = Texture::createWithFile(key);
    // A failed load is not stored, so the next request tries the file again.
    if (texture) {
        m_Textures.emplace(key, texture);
    }
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const
{
    auto it = m_Textures.find(cacheKey(path));
    return it == m_Textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture)
{
    std::erase_if(m_Textures, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void TextureCache::removeTextureForKey(const std::string& path)
{
    m_Textures.erase(cacheKey(path));
}

void TextureCache::removeUnusedTextures()
{
    // A count of 1 means only the cache's own reference is left.
    std::erase_if(m_Textures, [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures()
{
    m_Textures.clear();
}

void TextureCache::forEachTexture(const std::function<void(const Texture&)>& visit) const
{
    for (const auto& [key, texture] : m_Textures) {
        visit(*texture);
    }
}

size_t TextureCache::getTextureBytes() const
{
    size_t bytes = 0;
    for (const auto& [key, texture] : m_Textures) {
        // Four bytes per texel: 1024 by 512 gives 2097152.
        bytes += static_cast<size_t>(texture->getPixelsWide()) * static_cast<size_t>(texture->getPixelsHigh()) * 4;
    }
    return bytes;
}

} // namespace engine
