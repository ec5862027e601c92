#pragma once
// Sprite sheets: frames drawn one by one, packed into shared texture pages,
// and written as XML property lists in the common atlas layout, format 2.
#include <cairo.h>

#include <string>
#include <vector>

namespace AssetGen {

struct Frame {
    std::string name;
    cairo_surface_t* image = nullptr; // owned, ARGB32
};

struct Sheet {
    std::string plistPath; // relative to the output root, e.g. "res/game/ingame.plist"
    std::string group;     // sheets of one group share pages
    int rank = 0;          // packing order within the group, lowest first
    std::vector<Frame> frames;
};

struct Placement {
    size_t sheet = 0;
    size_t frame = 0;
    int x = 0;
    int y = 0;
};

struct Page {
    std::string path; // relative to the output root
    int width = 0;
    int height = 0;
    std::vector<Placement> placements;
};

constexpr int PageLimit = 2048;

// Packs whole sheets onto pages of their group, largest sheets first; every
// frame of a sheet lands on one page, since a .plist names one texture.
// Returns false when a sheet does not fit on an empty page.
bool packSheets(const std::vector<Sheet>& sheets, std::vector<Page>& pages, std::vector<size_t>& pageOfSheet);

// Composes one page and writes it as PNG under root.
bool writePage(const std::string& root, const Page& page, const std::vector<Sheet>& sheets);

// Writes a sheet's .plist naming its page, frames sorted by name.
bool writePlist(const std::string& root, const Sheet& sheet, size_t sheetIndex, const Page& page);

// Every frame of the sheet tiled with its name, for review.
bool writeContactSheet(const std::string& path, const Sheet& sheet);

void releaseSheets(std::vector<Sheet>& sheets);

} // namespace AssetGen
