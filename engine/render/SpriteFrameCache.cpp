/*
 * Reads property-list sheets into named frames and counts who uses each sheet. Loading parses the
 * whole file, fetches its page through the texture cache, then enters each frame twice: in the
 * shared name table that lookups use, and in the sheet's own record, which removal follows. Leases
 * carry the id of the load they belong to, and a release counts only if that id still matches.
 * When the last lease on an unpinned sheet goes, its frames go, and so does a page nobody else
 * holds.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace engine {

namespace {

SpriteFrameCache* g_Instance = nullptr;
// Never reused, not even by a later cache, so a stale lease matches no sheet.
uint64_t g_NextSheetId = 1;

struct FrameEntry {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
};

// The value node that follows <key>name</key> in a property-list <dict>.
pugi::xml_node dictValue(const pugi::xml_node& dict, const char* key)
{
    // Keys and values are siblings here, so the value is the node after the matching key.
    // pugixml's default parsing drops comments and blank text, so none of those comes between. A
    // missing key gives a null node, whose name and text read as empty strings.
    for (pugi::xml_node child = dict.first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "key") == 0 && std::strcmp(child.child_value(), key) == 0) {
            return child.next_sibling();
        }
    }
    return {};
}

// Every number in a string like "{{1,2},{3,4}}", which must hold exactly `count` of them.
std::optional<std::vector<float>> parseNumbers(const char* text, size_t count)
{
    std::vector<float> numbers;
    const char* p = text;
    while (*p) {
        // Braces and commas are skipped without checking how they nest; only the numbers and their
        // count matter. "{{1,2},{3,4}}" gives 1, 2, 3, 4 and passes for a count of 4, while
        // "{1,2}" fails it.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        // Nothing was consumed, so this is no number; going on would loop here forever.
        if (end == p) {
            return std::nullopt;
        }
        numbers.push_back(value);
        p = end;
    }
    if (numbers.size() != count) {
        return std::nullopt;
    }
    return numbers;
}

// Property lists write a boolean as the tag itself, so the node's name is the value. An absent key
// means false; any other tag is malformed, which the empty optional tells apart from false.
std::optional<bool> parseBool(const pugi::xml_node& node)
{
    if (!node) {
        return false;
    }
    if (std::strcmp(node.name(), "true") == 0) {
        return true;
    }
    if (std::strcmp(node.name(), "false") == 0) {
        return false;
    }
    return std::nullopt;
}

std::optional<FrameEntry> parseFrame(const std::string& name, const pugi::xml_node& dict)
{
    FrameEntry entry;
    entry.name = name;
    const auto rect = parseNumbers(dictValue(dict, "frame").child_value(), 4);
    const auto offset = parseNumbers(dictValue(dict, "offset").child_value(), 2);
    const auto sourceSize = parseNumbers(dictValue(dict, "sourceSize").child_value(), 2);
    const auto rotated = parseBool(dictValue(dict, "rotated"));
    // An absent frame, offset or sourceSize reads as empty text, fails its count and rejects the
    // frame. Only rotated may be left out.
    if (!rect || !offset || !sourceSize || !rotated) {
        return std::nullopt;
    }
    entry.rect = Rect((*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]);
    entry.offset = Vec2((*offset)[0], (*offset)[1]);
    entry.sourceSize = Size((*sourceSize)[0], (*sourceSize)[1]);
    entry.rotated = *rotated;
    if (entry.rect.size.width <= 0.0f || entry.rect.size.height <= 0.0f) {
        return std::nullopt;
    }
    return entry;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty string.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct PageSize {
    std::string texture;
    float texels = 0.0f;
};

// The page a sheet names and its size, from the sheet's metadata; nothing
// for a sheet that cannot be read, which loading it will report.
std::optional<PageSize> pageOfSheet(const std::string& plist)
{
    const std::string text = FileUtils::getInstance().getStringFromFile(plist);
    pugi::xml_document document;
    if (text.empty() || !document.load_buffer(text.data(), text.size())) {
        return std::nullopt;
    }
    const pugi::xml_node metadata = dictValue(document.child("plist").child("dict"), "metadata");
    const std::string textureName = dictValue(metadata, "textureFileName").child_value();
    const auto size = parseNumbers(dictValue(metadata, "size").child_value(), 2);
    if (textureName.empty() || !size) {
        return std::nullopt;
    }
    // The product only ranks pages against each other: "{1024,512}" gives 524288.
    return PageSize{folderOf(plist) + textureName, (*size)[0] * (*size)[1]};
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!g_Instance) {
        g_Instance = new SpriteFrameCache();
    }
    return g_Instance;
}

void SpriteFrameCache::destroyInstance()
{
    delete g_Instance;
    g_Instance = nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    Sheet* sheet = loadSheet(plist);
    if (sheet == nullptr) {
        return false;
    }
    // Set on a sheet that leases already loaded too, so the last of them no longer removes it.
    sheet->pinned = true;
    return true;
}

SpriteFrameCache::SheetLease SpriteFrameCache::leaseSheet(const std::string& plist)
{
    Sheet* sheet = loadSheet(plist);
    if (sheet == nullptr) {
        return {};
    }
    // Each lease counts separately, even when one caller leases the same sheet twice.
    ++sheet->users;
    return {plist, sheet->id};
}

std::vector<SpriteFrameCache::SheetLease> SpriteFrameCache::leaseSheets(const std::vector<std::string>& plists)
{
    std::vector<PageSize> pages;
    for (const std::string& plist : plists) {
        // A loaded sheet needs no page load, so its file is not read again here.
        if (m_Sheets.count(plist) != 0) {
            continue;
        }
        if (std::optional<PageSize> page = pageOfSheet(plist)) {
            pages.push_back(std::move(*page));
        }
    }
    // Pages of equal size stay in the order the caller gave.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PageSize& a, const PageSize& b) { return a.texels > b.texels; });
    // Held here until the sheets below take them.
    std::vector<RefPtr<Texture>> loaded;
    TextureCache* textures = TextureCache::getInstance();
    for (const PageSize& page : pages) {
        if (Texture* texture = textures->addImage(page.texture)) {
            loaded.emplace_back(texture);
        }
    }
    std::vector<SheetLease> leases;
    leases.reserve(plists.size());
    // Walks the caller's list, not the sorted one, so lease i belongs to plists[i]; a sheet that
    // fails leaves an empty lease in its place. The pages loaded above are found again through the
    // texture cache.
    for (const std::string& plist : plists) {
        leases.push_back(leaseSheet(plist));
    }
    return leases;
}

int SpriteFrameCache::getSheetUserCount(const std::string& plist) const
{
    auto it = m_Sheets.find(plist);
    return it == m_Sheets.end() ? 0 : it->second.users;
}

void SpriteFrameCache::releaseSheet(const std::string& plist, uint64_t id)
{
    auto it = m_Sheets.find(plist);
    // The sheet may have been removed and loaded again since the lease was taken. If the lease
    // holds id 3 and the sheet now has id 5, the count belongs to other users and must not drop.
    if (it == m_Sheets.end() || it->second.id != id) {
        return;
    }
    // With two leases the first release takes users from 2 to 1 and keeps the sheet; the second
    // reaches 0 and removes it unless it is pinned.
    if (--it->second.users == 0 && !it->second.pinned) {
        removeSpriteFramesFromFile(plist);
    }
}

SpriteFrameCache::Sheet* SpriteFrameCache::loadSheet(const std::string& plist)
{
    if (auto loaded = m_Sheets.find(plist); loaded != m_Sheets.end()) {
        // Pointers to values in an unordered_map survive later insertions, so this one holds until
        // the sheet is erased.
        return &loaded->second;
    }
    const std::string text = FileUtils::getInstance().getStringFromFile(plist);
    if (text.empty()) {
        logAt(LogLevel::Error, "SpriteFrameCache: cannot read sheet [%s]", plist.c_str());
        return nullptr;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        logAt(LogLevel::Error, "SpriteFrameCache: sheet [%s] is not XML: %s at offset %td", plist.c_str(),
              parsed.description(), parsed.offset);
        return nullptr;
    }
    const pugi::xml_node root = document.child("plist").child("dict");
    const pugi::xml_node frames = dictValue(root, "frames");
    const pugi::xml_node metadata = dictValue(root, "metadata");
    if (std::strcmp(frames.name(), "dict") != 0 || std::strcmp(metadata.name(), "dict") != 0) {
        logAt(LogLevel::Error, "SpriteFrameCache: sheet [%s] has no frames or metadata dict", plist.c_str());
        return nullptr;
    }
    // A missing format reads as empty text, which atoi turns into 0, so it is refused as well.
    const int format = std::atoi(dictValue(metadata, "format").child_value());
    if (format != 2) {
        logAt(LogLevel::Error, "SpriteFrameCache: sheet [%s] has format %d, only 2 is read", plist.c_str(), format);
        return nullptr;
    }
    const std::string textureName = dictValue(metadata, "textureFileName").child_value();
    if (textureName.empty()) {
        logAt(LogLevel::Error, "SpriteFrameCache: sheet [%s] names no texture", plist.c_str());
        return nullptr;
    }

    // Everything is parsed before anything is added, so a bad sheet adds nothing.
    std::vector<FrameEntry> entries;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        std::optional<FrameEntry> entry;
        if (std::strcmp(value.name(), "dict") == 0) {
            entry = parseFrame(key.child_value(), value);
        }
        if (!entry) {
            logAt(LogLevel::Error, "SpriteFrameCache: sheet [%s] has a malformed frame [%s]", plist.c_str(),
                  key.child_value());
            return nullptr;
        }
        entries.push_back(std::move(*entry));
    }

    const std::string texturePath = folderOf(plist) + textureName;
    Texture* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        logAt(LogLevel::Error, "SpriteFrameCache: sheet [%s] lacks its texture [%s]", plist.c_str(),
              texturePath.c_str());
        return nullptr;
    }
    // The record is made only after the last check that can fail, since its mere presence marks
    // the sheet as loaded.
    Sheet& sheet = m_Sheets[plist];
    sheet.id = g_NextSheetId++;
    for (const FrameEntry& entry : entries) {
        SpriteFrame* frame = SpriteFrame::create(texture, entry.rect, entry.rotated, entry.offset, entry.sourceSize);
        // A name another sheet already listed now means this frame; the other sheet keeps its own
        // frame in its record. A name repeated within one sheet ends with its last entry in both
        // maps.
        m_Frames[entry.name] = frame;
        sheet.frames[entry.name] = frame;
    }
    return &sheet;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return m_Sheets.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    auto sheet = m_Sheets.find(plist);
    if (sheet == m_Sheets.end()) {
        return;
    }
    // Each distinct page is gathered and held before the frames go, as the frames are the way to
    // find it.
    std::vector<RefPtr<Texture>> pages;
    for (const auto& [name, frame] : sheet->second.frames) {
        if (std::find(pages.begin(), pages.end(), frame->getTexture()) == pages.end()) {
            pages.emplace_back(frame->getTexture());
        }
        auto it = m_Frames.find(name);
        // Compares the frame, not just the name: if sheets A and B both added one name and B came
        // later, removing A leaves B's frame listed.
        if (it != m_Frames.end() && it->second == frame) {
            m_Frames.erase(it);
        }
    }
    // Has to precede the count below, because the frames in the record hold references to their
    // pages. A frame that a sprite still shows survives this and keeps its page's count above 2.
    m_Sheets.erase(sheet);
    // A page that only the texture cache still holds (and `pages` here) is
    // seen by no screen any more: its texels leave the driver too.
    for (const RefPtr<Texture>& page : pages) {
        if (page->getReferenceCount() == 2) {
            TextureCache::getInstance()->removeTexture(page.get());
        }
    }
}

// Replaces whatever had the name. The frame enters no sheet's record, so removing a sheet leaves
// it listed.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (frame) {
        m_Frames[name] = frame;
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    // The sheet's record still holds the frame and the sheet still counts as loaded, so adding the
    // sheet again does not bring the name back.
    m_Frames.erase(name);
}

// Leases still alive turn stale, since their ids match no sheet. Unlike removal by file, this
// leaves the pages in the texture cache.
void SpriteFrameCache::removeSpriteFrames()
{
    m_Frames.clear();
    m_Sheets.clear();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = m_Frames.find(name);
    if (it == m_Frames.end()) {
        logAt(LogLevel::Warning, "SpriteFrameCache: no frame [%s]", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

SpriteFrameCache::SheetLease::SheetLease(SheetLease&& other) noexcept
    : m_Plist(std::move(other.m_Plist)), m_Id(other.m_Id)
{
    // The id marks ownership; zeroing it keeps the moved-from lease's destructor from releasing
    // the same use twice.
    other.m_Id = 0;
}

SpriteFrameCache::SheetLease& SpriteFrameCache::SheetLease::operator=(SheetLease&& other) noexcept
{
    if (this != &other) {
        // The hold this lease already has must be given up before its name and id are overwritten,
        // or that user would stay counted.
        release();
        m_Plist = std::move(other.m_Plist);
        m_Id = other.m_Id;
        other.m_Id = 0;
    }
    return *this;
}

void SpriteFrameCache::SheetLease::release()
{
    if (m_Id == 0) {
        return;
    }
    const uint64_t id = m_Id;
    // Cleared first, so a second release, or the destructor after an explicit one, does nothing.
    m_Id = 0;
    // Tests the pointer rather than calling getInstance, which would create a new cache just to
    // release into it.
    if (g_Instance != nullptr) {
        g_Instance->releaseSheet(m_Plist, id);
    }
}

} // namespace engine
