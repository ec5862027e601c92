#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

#include <string>
#include <unordered_map>

namespace engine {

// Named sprite frames from sprite sheets (XML property lists, format 2).
//
// One per process. Holds a reference to every frame it lists; sprites made
// from a frame keep it (and its texture) alive after the sheet is removed.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads every frame of a sheet (asset path); its texture is resolved
    // relative to the sheet's folder. A sheet already loaded is not read
    // again. False, one log line and no frames on a missing or malformed file.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Drops the frames the sheet added (those not replaced since by another sheet).
    void removeSpriteFramesFromFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

    // Null and one log line when no sheet holds the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return m_Frames.count(name) != 0; }
    size_t getSpriteFrameCount() const { return m_Frames.size(); }

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_Frames;
    // For each loaded sheet, the frames it added, to remove exactly those
    // (held, so a replaced frame's address is never reused by another).
    std::unordered_map<std::string, std::unordered_map<std::string, RefPtr<SpriteFrame>>> m_Sheets;
};

} // namespace engine
