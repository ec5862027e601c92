/*
 * Packs sprite sheets into shared texture pages and writes the page PNGs, the plists that locate
 * the frames, and contact sheets for viewing. packSheets comes first: it places whole sheets on
 * pages, group by group, repacks each page smaller and reports which page holds which sheet.
 * writePage and writePlist then read those placements, which refer to sheets and frames by index,
 * so the sheet list must keep its order and contents in between. The frame images are cairo
 * surfaces needed by all of these steps, and releaseSheets drops them at the end.
 */
#include "Atlas.h"

#include "Text.h"
#include "Util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace AssetGen {

namespace {

// Transparent border around each frame; the edge pixels are copied into it
// so that filtering at a frame's edge never reads a neighbour.
constexpr int Padding = 2;

// Covers x up to but not including x + w, and y likewise, so rectangles that share an edge don't
// overlap.
struct Rect {
    int x, y, w, h;
};

// Tracks the free space of one page as the largest free rectangles. These may overlap each other,
// but none overlaps a placed frame.
class MaxRects {
public:
    MaxRects(int width, int height) { m_Free.push_back({0, 0, width, height}); }

    // Picks the free rectangle that leaves the smallest gap on its tighter side, with the other
    // side breaking ties. A 40 x 30 box in a 100 x 60 space leaves 60 and 30, so it scores 30,
    // then 60. When nothing fits, it returns false and leaves the outputs and the free list alone.
    bool insert(int w, int h, int& outX, int& outY)
    {
        int bestShort = 1 << 30, bestLong = 1 << 30;
        const Rect* best = nullptr;
        for (const Rect& r : m_Free) {
            if (r.w < w || r.h < h)
                continue;
            int leftW = r.w - w, leftH = r.h - h;
            int shortSide = std::min(leftW, leftH), longSide = std::max(leftW, leftH);
            if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                bestShort = shortSide;
                bestLong = longSide;
                best = &r;
            }
        }
        if (!best)
            return false;
        // The position is copied before split, which replaces m_Free and leaves best dangling.
        Rect placed{best->x, best->y, w, h};
        split(placed);
        outX = placed.x;
        outY = placed.y;
        return true;
    }

private:
    // Cuts the used area out of all free rectangles it touches, not just the chosen one, because
    // they overlap. Each cut leaves up to four full-length strips: placing 40 x 30 at the corner
    // of 100 x 60 leaves 60 x 60 on the right and 100 x 30 below, which share a 60 x 30 corner.
    void split(const Rect& used)
    {
        std::vector<Rect> next;
        for (const Rect& r : m_Free) {
            if (used.x >= r.x + r.w || used.x + used.w <= r.x || used.y >= r.y + r.h || used.y + used.h <= r.y) {
                next.push_back(r);
                continue;
            }
            if (used.x > r.x)
                next.push_back({r.x, r.y, used.x - r.x, r.h});
            if (used.x + used.w < r.x + r.w)
                next.push_back({used.x + used.w, r.y, r.x + r.w - used.x - used.w, r.h});
            if (used.y > r.y)
                next.push_back({r.x, r.y, r.w, used.y - r.y});
            if (used.y + used.h < r.y + r.h)
                next.push_back({r.x, used.y + used.h, r.w, r.y + r.h - used.y - used.h});
        }
        // Drop rectangles held inside another.
        std::vector<Rect> kept;
        // Without this pass the list would fill with rectangles that offer no extra room, and each
        // later insert and split would have to go through them.
        for (size_t i = 0; i < next.size(); ++i) {
            bool contained = false;
            for (size_t j = 0; j < next.size() && !contained; ++j) {
                if (i == j)
                    continue;
                const Rect& a = next[i];
                const Rect& b = next[j];
                bool inside = a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
                // Of two equal rectangles keep the first.
                bool equal = a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
                contained = inside && (!equal || j < i);
            }
            if (!contained)
                kept.push_back(next[i]);
        }
        m_Free = std::move(kept);
    }

    std::vector<Rect> m_Free;
};

// A page being filled, with the packer that knows its free space. Both are copied together, so
// placements and free space stay in step.
struct PageState {
    explicit PageState(int width = PageLimit, int height = PageLimit) : packer(width, height) {}
    MaxRects packer;
    Page page;
};

int frameWidth(const Frame& f)
{
    return cairo_image_surface_get_width(f.image);
}
int frameHeight(const Frame& f)
{
    return cairo_image_surface_get_height(f.image);
}

// Places all frames of a sheet or none, as a plist names a single texture. Frames with the longest
// side go first, then those with the larger area, since big ones are hardest to fit later; the
// stable sort keeps equal ones in sheet order.
bool tryPlace(PageState& state, const Sheet& sheet, size_t sheetIndex)
{
    std::vector<size_t> order(sheet.frames.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Frame& fa = sheet.frames[a];
        const Frame& fb = sheet.frames[b];
        int ka = std::max(frameWidth(fa), frameHeight(fa)), kb = std::max(frameWidth(fb), frameHeight(fb));
        if (ka != kb)
            return ka > kb;
        return frameWidth(fa) * frameHeight(fa) > frameWidth(fb) * frameHeight(fb);
    });
    // Work on a copy, so a frame that doesn't fit leaves the page as it was before this sheet.
    PageState trial = state;
    for (size_t index : order) {
        const Frame& f = sheet.frames[index];
        int x = 0, y = 0;
        if (!trial.packer.insert(frameWidth(f) + 2 * Padding, frameHeight(f) + 2 * Padding, x, y))
            return false;
        // The packed box includes the border but the placement names the picture itself: a 60 x 40
        // frame takes 64 x 44, and in a box at 0,0 it starts at 2,2.
        trial.page.placements.push_back({sheetIndex, index, x + Padding, y + Padding});
        trial.page.width = std::max(trial.page.width, x + frameWidth(f) + 2 * Padding);
        trial.page.height = std::max(trial.page.height, y + frameHeight(f) + 2 * Padding);
    }
    state = std::move(trial);
    return true;
}

// Counts the borders too, since they take up page space as well.
long sheetArea(const Sheet& sheet)
{
    long area = 0;
    for (const auto& f : sheet.frames)
        area += long(frameWidth(f) + 2 * Padding) * long(frameHeight(f) + 2 * Padding);
    return area;
}

// The sheets of a page, in the order they were placed.
std::vector<size_t> sheetsOnPage(const Page& page)
{
    std::vector<size_t> order;
    for (const Placement& p : page.placements)
        if (std::find(order.begin(), order.end(), p.sheet) == order.end())
            order.push_back(p.sheet);
    return order;
}

// On failure the state keeps the sheets placed so far, so callers pass a fresh one and throw it
// away.
bool placeAll(PageState& state, const std::vector<Sheet>& sheets, const std::vector<size_t>& order)
{
    for (size_t sheetIndex : order)
        if (!tryPlace(state, sheets[sheetIndex], sheetIndex))
            return false;
    return true;
}

// Packs the page's sheets again into the smallest area that holds them: the
// driver keeps every texel of a page, used or not, while a screen shows it.
void shrinkPage(PageState& state, const std::vector<Sheet>& sheets)
{
    const std::vector<size_t> order = sheetsOnPage(state.page);
    // The trial pages start without a path, and taking one over replaces the whole page, so the
    // path is saved here and put back at the end.
    const std::string path = state.page.path;
    long bestArea = long(state.page.width) * long(state.page.height);
    // Tries narrower pages in steps of 64 and stops at the first width that can't hold the sheets
    // even at full height.
    for (int width = PageLimit; width >= 64; width -= 64) {
        PageState tallest(width, PageLimit);
        if (!placeAll(tallest, sheets, order))
            break;
        // The lowest height that still holds every frame; a fit at one height
        // almost always means a fit above it, and the result is checked anyway.
        int low = 0, high = (tallest.page.height + 3) / 4;
        // Heights are searched in units of 4 pixels, where low is taken not to fit and high has a
        // known fit. A page 250 high starts with high at 63, and the first trial is 31 units, or
        // 124 pixels. If all trials fail, the full-height packing remains.
        PageState best = std::move(tallest);
        while (low + 1 < high) {
            const int middle = (low + high) / 2;
            PageState trial(width, middle * 4);
            if (placeAll(trial, sheets, order)) {
                high = middle;
                best = std::move(trial);
            } else {
                low = middle;
            }
        }
        // Sizes are compared as packSheets will round them: 130 x 61 counts as 132 x 64. Only a
        // strictly smaller area replaces the current packing.
        const long area = long((best.page.width + 3) / 4 * 4) * long((best.page.height + 3) / 4 * 4);
        if (area < bestArea) {
            bestArea = area;
            state = std::move(best);
        }
    }
    state.page.path = path;
}

// Resolves against the folder of the first path, not the file: from "res/npc/m1_deebay1.plist" to
// "res/pages/a_1.png" gives "../pages/a_1.png". It works on the text alone, so neither file has to
// exist.
std::string relativePath(const std::string& from, const std::string& to)
{
    return std::filesystem::path(to).lexically_relative(std::filesystem::path(from).parent_path()).generic_string();
}

// Covers the characters that matter in element text. Quotes pass through, so the result is not
// meant for attribute values.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Copies a frame's edge pixels into its border. The stride counts bytes while pixels are four
// bytes wide, so rows are stepped before the cast. The border must lie inside the surface, which
// the offset and page size set in tryPlace provide.
void extrude(unsigned char* data, int stride, int x, int y, int w, int h)
{
    auto pixel = [&](int px, int py) -> uint32_t* { return reinterpret_cast<uint32_t*>(data + py * stride) + px; };
    for (int row = y; row < y + h; ++row) {
        for (int k = 1; k <= Padding; ++k) {
            *pixel(x - k, row) = *pixel(x, row);
            *pixel(x + w - 1 + k, row) = *pixel(x + w - 1, row);
        }
    }
    // Rows are copied after the sides and at full padded width, so the corners take the corner
    // pixels already spread sideways.
    for (int k = 1; k <= Padding; ++k) {
        std::memcpy(pixel(x - Padding, y - k), pixel(x - Padding, y), size_t(w + 2 * Padding) * 4);
        std::memcpy(pixel(x - Padding, y + h - 1 + k), pixel(x - Padding, y + h - 1), size_t(w + 2 * Padding) * 4);
    }
}

} // namespace

// Fills pages separately for each group, so sheets of different groups never share one. The map
// orders groups by name and the sort below ends with the path, which keeps the layout the same
// from run to run. It returns false when a sheet doesn't fit an empty page; pages then holds just
// the groups finished before it.
bool packSheets(const std::vector<Sheet>& sheets, std::vector<Page>& pages, std::vector<size_t>& pageOfSheet)
{
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < sheets.size(); ++i)
        groups[sheets[i].group].push_back(i);
    pageOfSheet.assign(sheets.size(), 0);
    for (auto& [group, members] : groups) {
        // Sheets every screen of the group draws come first, so they share
        // the first pages; the rest fill up after them, largest first.
        std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) {
            if (sheets[a].rank != sheets[b].rank)
                return sheets[a].rank < sheets[b].rank;
            long areaA = sheetArea(sheets[a]), areaB = sheetArea(sheets[b]);
            if (areaA != areaB)
                return areaA > areaB;
            return sheets[a].plistPath < sheets[b].plistPath;
        });
        std::vector<PageState> states;
        std::vector<size_t> stateToPage;
        for (size_t sheetIndex : members) {
            bool placed = false;
            // The first page with room wins, so a small sheet can still fill a gap in an early
            // page after later ones were opened.
            for (size_t s = 0; s < states.size() && !placed; ++s) {
                if (tryPlace(states[s], sheets[sheetIndex], sheetIndex)) {
                    // The group's pages are appended to the result after this loop in the same
                    // order, so the index is known in advance: with 3 pages finished, the group's
                    // second page is 4.
                    pageOfSheet[sheetIndex] = pages.size() + s;
                    placed = true;
                }
            }
            if (placed)
                continue;
            states.emplace_back();
            states.back().page.path = "res/pages/" + group + "_" + std::to_string(states.size()) + ".png";
            if (!tryPlace(states.back(), sheets[sheetIndex], sheetIndex)) {
                std::fprintf(stderr, "assetgen: the sheet [%s] does not fit a %d x %d page\n",
                             sheets[sheetIndex].plistPath.c_str(), PageLimit, PageLimit);
                return false;
            }
            pageOfSheet[sheetIndex] = pages.size() + states.size() - 1;
        }
        for (auto& state : states) {
            // Repacking moves frames within the page but keeps the same sheets on it, so
            // pageOfSheet stays right.
            shrinkPage(state, sheets);
            state.page.width = (state.page.width + 3) / 4 * 4;
            state.page.height = (state.page.height + 3) / 4 * 4;
            pages.push_back(std::move(state.page));
        }
    }
    return true;
}

bool writePage(const std::string& root, const Page& page, const std::vector<Sheet>& sheets)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width, page.height);
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces the pixels instead of blending, so the frame's alpha reaches the page
    // unchanged.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const auto& p : page.placements) {
        const Frame& f = sheets[p.sheet].frames[p.frame];
        cairo_set_source_surface(cr, f.image, p.x, p.y);
        cairo_rectangle(cr, p.x, p.y, frameWidth(f), frameHeight(f));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are touched directly, and mark_dirty after, before
    // it uses the surface again.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (const auto& p : page.placements) {
        const Frame& f = sheets[p.sheet].frames[p.frame];
        extrude(data, stride, p.x, p.y, frameWidth(f), frameHeight(f));
    }
    cairo_surface_mark_dirty(surface);
    std::string path = root + "/" + page.path;
    bool ok = makeParentDirs(path) && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "assetgen: cannot write [%s]\n", path.c_str());
    return ok;
}

// The page must be the one pageOfSheet gives for this sheet, after packSheets has finished; other
// sheets' placements on it are skipped.
bool writePlist(const std::string& root, const Sheet& sheet, size_t sheetIndex, const Page& page)
{
    std::vector<const Placement*> mine;
    for (const auto& p : page.placements)
        if (p.sheet == sheetIndex)
            mine.push_back(&p);
    // Sorting by name keeps the order of entries independent of how the frames were packed.
    std::sort(mine.begin(), mine.end(), [&](const Placement* a, const Placement* b) {
        return sheet.frames[a->frame].name < sheet.frames[b->frame].name;
    });
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    out += "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    char buffer[512];
    for (const Placement* p : mine) {
        const Frame& f = sheet.frames[p->frame];
        int w = frameWidth(f), h = frameHeight(f);
        out += "\t\t<key>" + xmlEscape(f.name) + "</key>\n\t\t<dict>\n";
        // The frame rectangle leaves out the border. Frames are stored untrimmed and unrotated, so
        // the offset is zero and the source size equals the frame size.
        std::snprintf(buffer, sizeof buffer,
                      "\t\t\t<key>frame</key>\n\t\t\t<string>{{%d,%d},{%d,%d}}</string>\n"
                      "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
                      "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
                      "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{%d,%d}}</string>\n"
                      "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{%d,%d}</string>\n",
                      p->x, p->y, w, h, w, h, w, h);
        out += buffer;
        out += "\t\t</dict>\n";
    }
    out += "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n";
    std::snprintf(buffer, sizeof buffer,
                  "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
                  "\t\t<key>size</key>\n\t\t<string>{%d,%d}</string>\n",
                  page.width, page.height);
    out += buffer;
    out += "\t\t<key>textureFileName</key>\n\t\t<string>" + xmlEscape(relativePath(sheet.plistPath, page.path)) +
           "</string>\n";
    out += "\t</dict>\n</dict>\n</plist>\n";
    return writeFile(root + "/" + sheet.plistPath, out);
}

// Draws the frames sorted by name, in up to six columns, each with its name and size. Eight frames
// give 6 columns and 2 rows, 1200 x 500 pixels with the title strip; an empty sheet gives the
// title alone.
bool writeContactSheet(const std::string& path, const Sheet& sheet)
{
    constexpr int Cell = 200, Label = 30, Columns = 6;
    std::vector<const Frame*> frames;
    for (const auto& f : sheet.frames)
        frames.push_back(&f);
    std::sort(frames.begin(), frames.end(), [](const Frame* a, const Frame* b) { return a->name < b->name; });
    int columns = std::min<int>(Columns, std::max<int>(1, int(frames.size())));
    int rows = (int(frames.size()) + columns - 1) / columns;
    int width = columns * Cell, height = 40 + rows * (Cell + Label);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    TextStyle title{18, FontWeight::Bold, 0xFFFFFFFF};
    drawText(cr, sheet.plistPath, width / 2.0, 20, title);
    TextStyle label{12, FontWeight::Regular, 0xDDDDDDFF};
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frame 7 of a six-column sheet lands in column 1, row 1, at 200,270.
        int cx = int(i) % columns * Cell, cy = 40 + int(i) / columns * (Cell + Label);
        // A checkerboard shows transparency.
        for (int ty = 0; ty < Cell - 10; ty += 10)
            for (int tx = 0; tx < Cell - 10; tx += 10) {
                bool dark = ((tx + ty) / 10) % 2 == 0;
                cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.73);
                cairo_rectangle(cr, cx + 5 + tx, cy + 5 + ty, 10, 10);
                cairo_fill(cr);
            }
        double w = frameWidth(*frames[i]), h = frameHeight(*frames[i]);
        // Large frames shrink to the 190 pixel checkerboard, so 380 x 100 is drawn at half size;
        // small ones are not enlarged.
        double scale = std::min(1.0, (Cell - 10) / std::max(w, h));
        cairo_save(cr);
        cairo_translate(cr, cx + Cell / 2.0 - w * scale / 2.0, cy + Cell / 2.0 - h * scale / 2.0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, frames[i]->image, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        char size[64];
        std::snprintf(size, sizeof size, "%dx%d", int(w), int(h));
        drawText(cr, frames[i]->name + "  " + size, cx + Cell / 2.0, cy + Cell + 8, label, Cell - 6);
    }
    cairo_destroy(cr);
    bool ok = makeParentDirs(path) && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Call this after the last write, as the pages hold indices into these sheets. Frames without an
// image are skipped, and clearing the list leaves no pointer to a released surface behind.
void releaseSheets(std::vector<Sheet>& sheets)
{
    for (auto& sheet : sheets)
        for (auto& frame : sheet.frames)
            if (frame.image)
                cairo_surface_destroy(frame.image);
    sheets.clear();
}

} // namespace AssetGen
