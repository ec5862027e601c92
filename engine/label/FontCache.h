#pragma once

#include "engine/label/BMFont.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// Parsed bitmap fonts, one per .fnt asset path, so labels sharing a font
// read its file once. Holds metrics only (no GL state), so it survives a
// change of GL context; labels keep the fonts they use alive.
class FontCache {
public:
    static FontCache& getInstance();

    // The font at `fntPath`, read on first use. Null and one log line when
    // the file is missing or malformed; a failure is not remembered, so a
    // file that appears later is picked up.
    std::shared_ptr<const BMFont> getBMFont(const std::string& fntPath);
    void removeBMFont(const std::string& fntPath);
    void removeAll();
    size_t size() const { return m_Fonts.size(); }

    // The asset path of a page image: page files are relative to the .fnt's folder.
    static std::string pagePath(const std::string& fntPath, const std::string& pageFile);

private:
    FontCache() = default;

    std::unordered_map<std::string, std::shared_ptr<const BMFont>> m_Fonts;
};

} // namespace engine
