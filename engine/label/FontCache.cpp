/*
 * Hands out parsed fonts by path, from the map when possible and otherwise by reading, parsing and
 * storing the file.
 */
#include "engine/label/FontCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

FontCache& FontCache::getInstance()
{
    static FontCache instance;
    return instance;
}

std::shared_ptr<const BMFont> FontCache::getBMFont(const std::string& fntPath)
{
    if (const auto it = m_Fonts.find(fntPath); it != m_Fonts.end()) {
        return it->second;
    }
    FileUtils& files = FileUtils::getInstance();
    if (fntPath.empty() || !files.isFileExist(fntPath)) {
        logAt(LogLevel::Warning, "FontCache: [%s] bitmap font not found", fntPath.c_str());
        return nullptr;
    }
    std::optional<BMFont> parsed = BMFont::parse(files.getStringFromFile(fntPath), fntPath);
    if (!parsed) {
        return nullptr;
    }
    auto font = std::make_shared<const BMFont>(std::move(*parsed));
    m_Fonts.emplace(fntPath, font);
    return font;
}

// Drops only the cache's reference: a holder of the font keeps its copy of the pointer, and the
// next getBMFont reads the file again.
void FontCache::removeBMFont(const std::string& fntPath)
{
    m_Fonts.erase(fntPath);
}

void FontCache::removeAll()
{
    m_Fonts.clear();
}

std::string FontCache::pagePath(const std::string& fntPath, const std::string& pageFile)
{
    if (!pageFile.empty() && pageFile.front() == '/') {
        return pageFile;
    }
    const size_t slash = fntPath.find_last_of('/');
    // "fonts/a.fnt" with "a.png" gives "fonts/a.png". A font path without a slash leaves the page
    // name unchanged.
    return slash == std::string::npos ? pageFile : fntPath.substr(0, slash + 1) + pageFile;
}

} // namespace engine
