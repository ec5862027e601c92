#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Named sprite frames from sprite sheets (XML property lists, format 2).
//
// One per process. Holds a reference to every frame it lists; sprites made
// from a frame keep it (and its texture) alive after the sheet is removed.
// A sheet is in the cache while a lease on it lives (screens that overlap
// during a transition share it), or from addSpriteFramesWithFile until it is
// removed by name.
class SpriteFrameCache {
public:
    // One user's hold on a sheet; the last lease to go takes the sheet's
    // frames with it. A lease outliving the sheet's removal (or the cache)
    // holds nothing and does nothing when it goes.
    class SheetLease {
    public:
        SheetLease() = default;
        SheetLease(SheetLease&& other) noexcept;
        SheetLease& operator=(SheetLease&& other) noexcept;
        SheetLease(const SheetLease&) = delete;
        SheetLease& operator=(const SheetLease&) = delete;
        ~SheetLease() { release(); }

        // False when the sheet could not be loaded, or after release.
        bool isHeld() const { return m_Id != 0; }
        const std::string& getPlist() const { return m_Plist; }
        void release();

    private:
        friend class SpriteFrameCache;
        SheetLease(std::string plist, uint64_t id) : m_Plist(std::move(plist)), m_Id(id) {}

        std::string m_Plist;
        uint64_t m_Id = 0;
    };

    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads every frame of a sheet (asset path); its texture is resolved
    // relative to the sheet's folder. A sheet already loaded is not read
    // again. False, one log line and no frames on a missing or malformed file.
    // The sheet then stays, whatever its leases do, until it is removed.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Loads the sheet as addSpriteFramesWithFile does and counts one user of
    // it; an empty lease when it cannot be loaded.
    [[nodiscard]] SheetLease leaseSheet(const std::string& plist);
    // Leases a screen's sheets at once, loading their pages largest first: a
    // page is decoded whole before the driver copies it, so loading holds the
    // pages already loaded plus two copies of the one being loaded.
    [[nodiscard]] std::vector<SheetLease> leaseSheets(const std::vector<std::string>& plists);
    // The leases alive on the sheet.
    int getSheetUserCount(const std::string& plist) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Drops the frames the sheet added (those not replaced since by another
    // sheet), leased or not.
    void removeSpriteFramesFromFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

    // Null and one log line when no sheet holds the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return m_Frames.count(name) != 0; }
    size_t getSpriteFrameCount() const { return m_Frames.size(); }

private:
    struct Sheet {
        // The frames it added, to remove exactly those (held, so a replaced
        // frame's address is never reused by another).
        std::unordered_map<std::string, RefPtr<SpriteFrame>> frames;
        // Tells this load of the sheet from earlier ones, for stale leases.
        uint64_t id = 0;
        int users = 0;
        // Added for good by addSpriteFramesWithFile.
        bool pinned = false;
    };

    SpriteFrameCache() = default;
    Sheet* loadSheet(const std::string& plist);
    void releaseSheet(const std::string& plist, uint64_t id);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_Frames;
    std::unordered_map<std::string, Sheet> m_Sheets;
};

} // namespace engine
