// The generated res/ tree against the names the game uses: the table of
// names, the authored data, and the string literals of the game's sources.
#include "AssetNames.h"
#include "Data/AreaRow.h"
#include "Data/CsvTable.h"
#include "Data/OpponentSheets.h"
#include "GameData.h"
#include "engine/base/Utf8.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace AssetGen;

namespace {

// Holds the generated res/ tree to what the game asks of it: names from the shared name lists,
// rows of the authored CSV files, and string literals in the sources under Classes. The AssetTree
// fixture parses each .plist below res/ once into a shared map, and its tests compare names, boxes
// and page sizes with that map or open the pictures through cairo to look at pixels. Parse errors
// are collected during set-up and reported by one test, so the others still run. Paths are kept
// relative to the build folder, which lets them match the names the game uses. The final test runs
// the generator again and compares both trees byte for byte.
const std::string BuildDir = KESTOMAR_BUILD_DIR;
const std::string SourceDir = KESTOMAR_SOURCE_DIR;
// Needs SourceDir to be built already, which holds because objects at namespace scope are
// initialised in their order within the file.
const std::string DataDir = SourceDir + "/assets/data";

// A box in a page image, in pixels, with y counted down from the top row. It serves sheet frames
// and font glyphs alike.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The result of loadSheet(). After an error it keeps what was read up to that point, so a faulty
// sheet may still hold some of its frames.
struct SheetFile {
    std::string texture; // relative to the build folder, normalised
    int width = 0, height = 0;
    std::map<std::string, Rect> frames;
};

// Binary mode keeps the bytes as they are, which the comparison of two generator runs relies on. A
// file that can't be opened gives an empty string, so callers that need content have to check for
// it.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Both numbers must be whole: "{3,-4}" gives 3 and -4, while "{0.5,0}" fails because the point
// stands where the comma is expected. White space before a number is skipped by %d.
bool parsePair(const std::string& text, int& a, int& b)
{
    return std::sscanf(text.c_str(), "{%d,%d}", &a, &b) == 2;
}

// "{{2,3},{40,50}}" gives x 2, y 3, w 40, h 50. On failure the fields read before the mismatch are
// already overwritten.
bool parseRect(const std::string& text, Rect& r)
{
    return std::sscanf(text.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

// Reads a format-2 property list; returns an error text, empty when good.
std::string loadSheet(const std::string& plist, SheetFile& sheet)
{
    pugi::xml_document doc;
    if (!doc.load_file((BuildDir + "/" + plist).c_str()))
        return "does not parse";
    // A property list's dict holds keys and values as alternating siblings, so a value is reached
    // as the sibling after its key. pugixml lets null nodes be walked like real ones; a document
    // without these elements therefore runs through the loop unharmed and fails the check after
    // it.
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node framesDict, metadataDict;
    for (pugi::xml_node key = root.child("key"); key; key = key.next_sibling("key")) {
        if (std::string(key.text().get()) == "frames")
            framesDict = key.next_sibling("dict");
        if (std::string(key.text().get()) == "metadata")
            metadataDict = key.next_sibling("dict");
    }
    if (!framesDict || !metadataDict)
        return "lacks frames or metadata";
    std::map<std::string, pugi::xml_node> meta;
    // The sibling is taken whatever its element name, since a value can be a string, an integer or
    // another type.
    for (pugi::xml_node key = metadataDict.child("key"); key; key = key.next_sibling("key"))
        meta[key.text().get()] = key.next_sibling();
    // Indexing a missing key yields a null node with empty text, so an absent format is reported
    // just like a wrong one.
    if (std::string(meta["format"].text().get()) != "2")
        return "is not format 2";
    if (!parsePair(meta["size"].text().get(), sheet.width, sheet.height))
        return "has no size";
    // The texture is named relative to its plist: "ingame.png" in res/game/ingame.plist becomes
    // res/game/ingame.png. Normalising also removes any ".." parts, so one page has one spelling.
    fs::path texture = fs::path(plist).parent_path() / meta["textureFileName"].text().get();
    sheet.texture = texture.lexically_normal().generic_string();
    for (pugi::xml_node key = framesDict.child("key"); key; key = key.next_sibling("key")) {
        std::map<std::string, pugi::xml_node> fields;
        for (pugi::xml_node field = key.next_sibling("dict").child("key"); field; field = field.next_sibling("key"))
            fields[field.text().get()] = field.next_sibling();
        Rect frame, source;
        int sourceW = 0, sourceH = 0, offsetX = 0, offsetY = 0;
        // "rotated" has no text to parse, so only its presence is tested here.
        if (!parseRect(fields["frame"].text().get(), frame) ||
            !parseRect(fields["sourceColorRect"].text().get(), source) ||
            !parsePair(fields["sourceSize"].text().get(), sourceW, sourceH) ||
            !parsePair(fields["offset"].text().get(), offsetX, offsetY) || !fields["rotated"])
            return std::string("frame ") + key.text().get() + " lacks a field";
        // A property list writes a boolean as an empty element, so the element's name is the
        // value.
        bool rotated = std::string(fields["rotated"].name()) == "true";
        int w = rotated ? frame.h : frame.w, h = rotated ? frame.w : frame.h;
        // For an upright frame the trimmed source box must be as large as the frame, and the
        // untrimmed picture can't be smaller: a 30x50 frame with a source size of {28,50} is
        // refused.
        if (source.w != w || source.h != h || sourceW < w || sourceH < h)
            return std::string("frame ") + key.text().get() + " has inconsistent sizes";
        // emplace() leaves an existing entry alone and says so; a plain assignment would hide the
        // duplicate.
        if (!sheet.frames.emplace(key.text().get(), frame).second)
            return std::string("frame ") + key.text().get() + " is listed twice";
    }
    return "";
}

// cairo returns a surface object even when loading fails, so the status decides and the surface is
// destroyed on both paths. On failure w and h stay as they were.
bool pngSize(const std::string& path, int& w, int& h)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        w = cairo_image_surface_get_width(surface);
        h = cairo_image_surface_get_height(surface);
    }
    cairo_surface_destroy(surface);
    return ok;
}

// Returns paths relative to the build folder with forward slashes, such as
// "res/game/ingame.plist". A missing folder gives an empty list, which callers have to rule out
// themselves. Sorting makes the order of failures the same on each run, as directory order is
// unspecified.
std::vector<std::string> filesUnder(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == extension)
            files.push_back(fs::relative(it->path(), BuildDir).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// gtest makes a new fixture object for each test, so the parsed tree lives in static members,
// filled once before the first test and freed after the last.
class AssetTree : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Data = new GameData(loadGameData(DataDir));
        s_Sheets = new std::map<std::string, SheetFile>;
        s_Errors = new std::vector<std::string>;
        for (const auto& plist : filesUnder(BuildDir + "/res", ".plist")) {
            SheetFile sheet;
            // A sheet with an error is noted and still stored with whatever was read, so one
            // broken file doesn't keep the other sheets from being checked.
            std::string error = loadSheet(plist, sheet);
            if (!error.empty())
                s_Errors->push_back(plist + " " + error);
            (*s_Sheets)[plist] = sheet;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_Data;
        delete s_Sheets;
        delete s_Errors;
    }

    // An empty file counts as missing. Errors from the file system also come out as false rather
    // than as exceptions.
    static bool fileExists(const std::string& path)
    {
        std::error_code error;
        return fs::is_regular_file(BuildDir + "/" + path, error) && fs::file_size(BuildDir + "/" + path, error) > 0;
    }
    // Uses find() because operator[] would add an empty sheet to the shared map for an unknown
    // name.
    static bool sheetHasFrame(const std::string& sheet, const std::string& frame)
    {
        auto found = s_Sheets->find(sheet);
        return found != s_Sheets->end() && found->second.frames.count(frame) != 0;
    }

    static GameData* s_Data;
    static std::map<std::string, SheetFile>* s_Sheets;
    static std::vector<std::string>* s_Errors;
};

GameData* AssetTree::s_Data = nullptr;
std::map<std::string, SheetFile>* AssetTree::s_Sheets = nullptr;
std::vector<std::string>* AssetTree::s_Errors = nullptr;

TEST_F(AssetTree, EveryNamedFileExists)
{
    // The fixed names come first, then those that follow from the loaded game data. EXPECT rather
    // than ASSERT lets one run list everything that is missing.
    std::vector<std::string> files = fixedFiles();
    for (const auto& f : dataFiles(*s_Data))
        files.push_back(f);
    for (const auto& sheet : sheetPaths(*s_Data))
        files.push_back(sheet);
    for (const auto& file : files)
        EXPECT_TRUE(fileExists(file)) << file;
}

TEST_F(AssetTree, EveryNamedFrameIsInItsSheet)
{
    // A frame must be in the very sheet it is named with; the same name in another sheet doesn't
    // count.
    std::vector<NamedFrame> frames = fixedFrames();
    for (const auto& f : dataFrames(*s_Data))
        frames.push_back(f);
    for (const auto& f : frames)
        EXPECT_TRUE(sheetHasFrame(f.sheet, f.frame)) << f.frame << " in " << f.sheet;
}

TEST_F(AssetTree, SheetsParseAndEveryFrameLiesInsideItsPage)
{
    // Only the first error is printed, so further ones may appear once it is dealt with.
    EXPECT_TRUE(s_Errors->empty()) << (s_Errors->empty() ? "" : s_Errors->front());
    // Without this an empty tree would pass, since the loop below would have nothing to check.
    ASSERT_FALSE(s_Sheets->empty());
    for (const auto& [plist, sheet] : *s_Sheets) {
        int w = 0, h = 0;
        // The page's real size is needed by the checks that follow, so a page that doesn't load
        // ends the test here.
        ASSERT_TRUE(pngSize(BuildDir + "/" + sheet.texture, w, h)) << plist << " names " << sheet.texture;
        EXPECT_EQ(w, sheet.width) << plist;
        EXPECT_EQ(h, sheet.height) << plist;
        EXPECT_LE(w, 2048) << sheet.texture;
        EXPECT_LE(h, 2048) << sheet.texture;
        // A frame may touch the page's edge but not cross it: on a 2048 wide page, x 2000 with
        // width 48 fits and width 49 doesn't. Empty frames are refused.
        for (const auto& [name, r] : sheet.frames) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= w && r.y + r.h <= h)
                << name << " of " << plist << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

// The play scene loads the in-game sheet, one language's words, one area's
// scene and every opponent sheet at once; a frame name held by two of them
// would show whichever was loaded last.
TEST_F(AssetTree, SheetsLoadedTogetherNeverShareAFrameName)
{
    for (const auto& language : Languages) {
        // Each pair of language and area is one set the play scene can have loaded, so each pair
        // starts with an owner map of its own. Sheets of two areas may share names freely.
        for (const auto& area : s_Data->areas) {
            std::vector<std::string> loaded = {IngameSheet, withLanguage(IngameWordSheet, language),
                                               withNumber(SceneSheet, area.sn)};
            for (const std::string_view stem : AuthoredData::OpponentSheetStems)
                loaded.push_back(AuthoredData::opponentSheetPath(stem));
            std::map<std::string, std::string> owner;
            for (const auto& sheet : loaded)
                for (const auto& [name, rect] : (*s_Sheets)[sheet].frames) {
                    // On a clash the iterator points at the earlier entry, so the message can name
                    // both sheets.
                    auto [it, fresh] = owner.emplace(name, sheet);
                    EXPECT_TRUE(fresh) << name << " in " << sheet << " and " << it->second;
                }
        }
    }
    // These two sheets form a separate group: they are compared with each other, not with the play
    // scene's set.
    std::map<std::string, std::string> owner;
    for (const char* sheet : {StageListSheet, BuffIconSheet})
        for (const auto& [name, rect] : (*s_Sheets)[sheet].frames)
            EXPECT_TRUE(owner.emplace(name, sheet).second) << name;
}

// The declared counts start at -1, so a file that lacks its "chars" or "kernings" line can't match
// a count of 0 by accident.
struct FontFile {
    int scaleW = 0, scaleH = 0, lineHeight = 0, declaredChars = -1, declaredKernings = -1;
    std::string page;
    std::map<unsigned, Rect> chars;
    int kernings = 0;
};

// The leading space and the "=" make the key match whole: "x" finds " x=10" but neither "max=10"
// nor "xoffset=10". A missing key gives -99999, which the checks for position, size and count then
// reject.
int field(const std::string& line, const char* key)
{
    std::string needle = std::string(" ") + key + "=";
    size_t at = line.find(needle);
    return at == std::string::npos ? -99999 : std::atoi(line.c_str() + at + needle.size());
}

// Reads the text form of a bitmap font line by line, by first word. The space after each word
// matters, as it tells "char " from "chars " and "kerning " from "kernings ". Lines of other kinds
// are ignored.
FontFile loadFont(const std::string& path)
{
    FontFile font;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("common ", 0) == 0) {
            font.scaleW = field(line, "scaleW");
            font.scaleH = field(line, "scaleH");
            font.lineHeight = field(line, "lineHeight");
        } else if (line.rfind("page ", 0) == 0) {
            std::smatch m;
            // field() reads only numbers, so the quoted page name needs a pattern of its own.
            if (std::regex_search(line, m, std::regex("file=\"([^\"]+)\"")))
                font.page = m[1];
        } else if (line.rfind("chars ", 0) == 0) {
            font.declaredChars = field(line, "count");
        } else if (line.rfind("char ", 0) == 0) {
            // A repeated id replaces the earlier glyph. The font test sees it through the count:
            // 96 declared glyphs with one id used twice leave 95 in the map.
            font.chars[unsigned(field(line, "id"))] = {field(line, "x"), field(line, "y"), field(line, "width"),
                                                       field(line, "height")};
        } else if (line.rfind("kernings ", 0) == 0) {
            font.declaredKernings = field(line, "count");
        } else if (line.rfind("kerning ", 0) == 0) {
            ++font.kernings;
        }
    }
    return font;
}

TEST_F(AssetTree, FontsParseAndEveryGlyphLiesInsideItsPage)
{
    auto fonts = filesUnder(BuildDir + "/res/font", ".fnt");
    // One font shared by the languages plus six for each of them: with three languages 1 + 6 * 3 =
    // 19.
    ASSERT_EQ(fonts.size(), 1 + 6 * Languages.size());
    for (const auto& fnt : fonts) {
        FontFile font = loadFont(BuildDir + "/" + fnt);
        EXPECT_GT(font.lineHeight, 0) << fnt;
        EXPECT_EQ(font.declaredChars, int(font.chars.size())) << fnt;
        EXPECT_EQ(font.declaredKernings, font.kernings) << fnt;
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(BuildDir + "/" + (fs::path(fnt).parent_path() / font.page).generic_string(), w, h)) << fnt;
        EXPECT_EQ(w, font.scaleW) << fnt;
        EXPECT_EQ(h, font.scaleH) << fnt;
        // Unlike sheet frames, glyphs may have no width or height, as a space needs no picture.
        for (const auto& [id, r] : font.chars)
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << fnt << " char " << id;
        // From '!' (0x21) to '~' (0x7E), the printable ASCII characters without the space, each
        // must have a glyph with some width.
        for (unsigned c = 0x21; c < 0x7F; ++c)
            EXPECT_TRUE(font.chars.count(c) && font.chars[c].w > 0) << fnt << " lacks '" << char(c) << "'";
    }
}

// Every character of a language's texts must be drawable by that
// language's fonts, or a label shows gaps.
TEST_F(AssetTree, FontsHoldEveryCharacterTheirLanguageUses)
{
    // Each of the six fonts is held to all texts of its language, not only to the texts shown in
    // it, so moving a text to another label can't open gaps.
    const char* perLanguage[] = {"font_title",     "font_stage",        "font_buff_title",
                                 "font_buff_info", "font_setting_menu", "font_tips"};
    for (const auto& language : Languages) {
        // Gathered from each cell of the language's CSV files. Characters below 0x20, such as a
        // line break inside a cell, are left out because they are never drawn.
        std::set<char32_t> used;
        for (const auto& csv : fs::directory_iterator(DataDir + "/data/" + language))
            for (const auto& row : AuthoredData::parseCsv(readText(csv.path())))
                for (const auto& cell : row)
                    for (char32_t c : engine::utf8ToUtf32(cell))
                        if (c >= 0x20)
                            used.insert(c);
        // With no characters collected the checks below would pass without testing anything.
        ASSERT_FALSE(used.empty()) << language;
        for (const char* name : perLanguage) {
            std::string fnt = "res/font/" + language + "/" + name + ".fnt";
            FontFile font = loadFont(BuildDir + "/" + fnt);
            for (char32_t c : used)
                EXPECT_TRUE(font.chars.count(unsigned(c)))
                    << fnt << " lacks " << engine::utf32ToUtf8(std::u32string(1, c));
        }
    }
}

// Read straight from the authored files, so a new row shows up here even
// if the generator's reader missed it.
TEST_F(AssetTree, FramesAndMusicNamedByTheDataExist)
{
    auto rowsOf = [](const std::string& path) { return AuthoredData::parseCsv(readText(DataDir + "/" + path)); };
    for (const auto& row : rowsOf("data/monster_anime.csv")) {
        // Cell 0 names the animation; its frames start at cell 1.
        for (size_t i = 1; i < row.size(); ++i) {
            // A frame may be in any opponent sheet or in the in-game sheet, since the play scene
            // has all of them loaded at once.
            bool found = false;
            for (const auto& [plist, sheet] : *s_Sheets)
                found =
                    found || ((plist.rfind("res/npc/", 0) == 0 || plist == IngameSheet) && sheet.frames.count(row[i]));
            EXPECT_TRUE(found) << "animation " << row[0] << " frame " << row[i];
        }
    }
    for (const auto& language : Languages) {
        for (const auto& row : rowsOf("data/" + language + "/area_list.csv")) {
            // The row's length is settled before its cells are read by position. The same goes for
            // the stage and buff rows below, where cell 3 needs 4 cells and cell 6 needs 7.
            ASSERT_GE(row.size(), 6u);
            const AuthoredData::AreaRow read = AuthoredData::readAreaRow(row);
            const int area = read.sn;
            std::string sheet = withNumber(SceneSheet, area);
            // Each count asks for frames numbered from 1: area 2 with 3 side items needs
            // area_2_side_item_1.png to area_2_side_item_3.png, and a count of 0 asks for none.
            const std::pair<const char*, int> kinds[] = {{"side_item", read.sideItemCount},
                                                         {"side_cover", read.sideCoverCount},
                                                         {"road_item", read.roadItemCount},
                                                         {"road_cover", read.roadCoverCount}};
            for (const auto& [kind, count] : kinds)
                for (int i = 1; i <= count; ++i) {
                    std::string frame = "area_" + std::to_string(area) + "_" + kind + "_" + std::to_string(i) + ".png";
                    EXPECT_TRUE(sheetHasFrame(sheet, frame)) << frame;
                }
            for (const char* part : {"sky", "road"})
                EXPECT_TRUE(sheetHasFrame(sheet, "area_" + std::to_string(area) + "_" + part + ".png")) << area;
        }
        for (const auto& row : rowsOf("data/" + language + "/stage_list.csv")) {
            ASSERT_GE(row.size(), 4u);
            EXPECT_TRUE(fileExists("res/music/" + row[3])) << row[3];
        }
        for (const auto& row : rowsOf("data/" + language + "/buff_list.csv")) {
            ASSERT_GE(row.size(), 7u);
            EXPECT_TRUE(sheetHasFrame(BuffIconSheet, row[6] + ".png")) << row[6];
        }
    }
}

// The road picture is opaque, road surface between the edges from
// (207, 957)-(433, 957) down to (0, 603)-(640, 603), verges outside; road
// covers are as wide as the road where it meets the screen's sides.
TEST_F(AssetTree, RoadPicturesFollowTheRoadGeometry)
{
    for (const auto& area : s_Data->areas) {
        std::string sheetPath = withNumber(SceneSheet, area.sn);
        const SheetFile& sheet = (*s_Sheets)[sheetPath];
        std::string prefix = "area_" + std::to_string(area.sn) + "_";
        ASSERT_TRUE(sheet.frames.count(prefix + "road.png")) << sheetPath;
        Rect road = sheet.frames.at(prefix + "road.png");
        // The sampling below uses fixed coordinates up to 639 and 956 without checking them, so
        // the size has to be exact before any pixel is read.
        ASSERT_EQ(road.w, 640);
        ASSERT_EQ(road.h, 957);
        for (const auto& [name, r] : sheet.frames) {
            if (name.find("road_cover_") != std::string::npos) {
                EXPECT_EQ(r.w, 640) << name;
            }
        }

        cairo_surface_t* page = cairo_image_surface_create_from_png((BuildDir + "/" + sheet.texture).c_str());
        ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
        const unsigned char* data = cairo_image_surface_get_data(page);
        int stride = cairo_image_surface_get_stride(page);
        // Screen point (x, y), y up from the road picture's bottom edge.
        auto pixel = [&](int x, int y) {
            // The screen's y is turned into a row of the page: y 0 is the road picture's row 956,
            // y 956 its row 0. Copying the four bytes as one native word puts alpha in the top 8
            // bits.
            uint32_t v;
            std::memcpy(&v, data + (road.y + (956 - y)) * stride + (road.x + x) * 4, 4);
            return v;
        };
        // Adds up the differences of the three colour channels and leaves alpha out, so results
        // run from 0 to 765. 0xFF102030 and 0xFF152010 are 5 + 0 + 32 = 37 apart.
        auto distance = [](uint32_t a, uint32_t b) {
            int d = 0;
            for (int shift = 0; shift < 24; shift += 8)
                d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            return d;
        };
        // A grid of 33 rows by 21 columns stands for the whole picture.
        for (int y = 0; y < 957; y += 29)
            for (int x = 0; x < 640; x += 31)
                ASSERT_EQ(pixel(x, y) >> 24, 0xFFu) << prefix << " road is not opaque at " << x << "," << y;
        // Verge beside the horizon, road surface in the middle and at the
        // screen's side below y 603.
        EXPECT_GT(distance(pixel(60, 930), pixel(320, 930)), 60) << prefix;
        // At y 956 the road's right edge lies at 640 - 207 * 353 / 354, about 433.6, so x 440 is
        // verge only a few pixels outside it. An edge drawn slightly too wide already fails.
        EXPECT_GT(distance(pixel(440, 956), pixel(300, 950)), 40) << prefix;
        // Under y 603 the road fills the whole width, so points near both sides must look like the
        // middle; the 60 leaves room for texture and shading.
        EXPECT_LT(distance(pixel(60, 420), pixel(320, 420)), 60) << prefix;
        EXPECT_LT(distance(pixel(600, 420), pixel(320, 420)), 60) << prefix;
        cairo_surface_destroy(page);
    }
}

// Bodies stand on the anchor the game gives them: the hero's feet at
// (0.4875 or 0.50625, 0.11904762) of the picture, an opponent's at the
// middle of its bottom edge. Found from the lowest solid pixels.
TEST_F(AssetTree, BodiesStandOnTheirAnchors)
{
    // The anchor is a fraction of the picture's size, with y measured up from the bottom edge.
    struct Body {
        std::string sheet, frame;
        double anchorX, anchorY;
    };
    std::vector<Body> bodies;
    for (const char* pose : {"valkan_stand_0.png", "valkan_stand_1.png", "valkan_attack_left.png",
                             "valkan_push_left.png", "valkan_victory.png"})
        bodies.push_back({IngameSheet, pose, 0.4875, 0.11904762});
    for (const char* pose : {"valkan_attack_right.png", "valkan_push_right.png"})
        bodies.push_back({IngameSheet, pose, 0.50625, 0.11904762});
    // Each frame in an opponent's sheet is taken as a body, so a new pose is checked without being
    // listed here.
    for (const std::string_view stem : AuthoredData::OpponentSheetStems)
        for (const auto& [name, rect] : (*s_Sheets)[AuthoredData::opponentSheetPath(stem)].frames)
            bodies.push_back({AuthoredData::opponentSheetPath(stem), name, 0.5, 0.0});

    // Many bodies share a page, so each page is decoded once and kept until the loop is done.
    std::map<std::string, cairo_surface_t*> pages;
    for (const auto& body : bodies) {
        const SheetFile& sheet = (*s_Sheets)[body.sheet];
        ASSERT_TRUE(sheet.frames.count(body.frame)) << body.frame;
        Rect r = sheet.frames.at(body.frame);
        // A reference to the map's slot: null for a new texture, so loading stores the surface
        // there and later bodies find it.
        cairo_surface_t*& page = pages[sheet.texture];
        if (!page)
            page = cairo_image_surface_create_from_png((BuildDir + "/" + sheet.texture).c_str());
        ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
        const unsigned char* data = cairo_image_surface_get_data(page);
        int stride = cairo_image_surface_get_stride(page);
        // Reads the alpha byte alone. The threshold of 200 keeps soft edges and faint shadows from
        // counting as body.
        auto solid = [&](int x, int y) { return data[(r.y + y) * stride + (r.x + x) * 4 + 3] > 200; };
        // Rows are searched from the bottom up, and the first solid pixel ends both loops. An
        // entirely faint picture leaves -1, which the check below reports.
        int lowest = -1;
        for (int y = r.h - 1; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < r.w && lowest < 0; ++x)
                if (solid(x, y))
                    lowest = y;
        ASSERT_GE(lowest, 0) << body.frame << " is empty";
        // Turns the anchor into a row counted from the top: a picture 210 high with anchor
        // 0.11904762 has its feet at row 185.
        double feetY = r.h * (1 - body.anchorY);
        EXPECT_NEAR(lowest, feetY, 8) << body.frame << ": the lowest solid row is not at the anchor";
        // The feet straddle the anchor: solid pixels of the bottom rows
        // reach both sides of it.
        int left = r.w, right = -1;
        // Looks at up to 13 rows, so a foot set slightly higher than the other is still seen. The
        // row of the lowest pixel is among them, so left and right are sure to be set.
        for (int y = std::max(0, lowest - 12); y <= lowest; ++y)
            for (int x = 0; x < r.w; ++x)
                if (solid(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        double anchorX = r.w * body.anchorX;
        EXPECT_LT(left, anchorX) << body.frame;
        EXPECT_GT(right, anchorX) << body.frame;
        // The tolerance grows with the picture: at 160 wide the middle of the feet may be 19.2
        // pixels off.
        EXPECT_NEAR((left + right) / 2.0, anchorX, r.w * 0.12) << body.frame << ": the feet are off the anchor";
        // Nothing is cut off at the picture's top or sides.
        bool clipped = false;
        // The bottom edge is left out, because an opponent's anchor lies on it and its feet may
        // reach it.
        for (int x = 0; x < r.w; ++x)
            clipped = clipped || solid(x, 0);
        for (int y = 0; y < r.h; ++y)
            clipped = clipped || solid(0, y) || solid(r.w - 1, y);
        EXPECT_FALSE(clipped) << body.frame << " touches its picture's edge";
    }
    for (auto& [path, page] : pages)
        cairo_surface_destroy(page);
}
// A tip picture's figures stay inside its frame: the frame's border is seen
// whole along the top and the sides, and nothing is drawn outside it.
TEST_F(AssetTree, TipPicturesKeepTheirFiguresInsideTheFrame)
{
    std::vector<std::string> pictures;
    for (int n = 1; n <= 20; ++n)
        pictures.push_back("res/tip/tips_monster_" + std::to_string(n) + ".png");
    for (int n = 1; n <= 5; ++n)
        pictures.push_back("res/tip/tips_base_" + std::to_string(n) + ".png");
    for (const auto& name : pictures) {
        cairo_surface_t* picture = cairo_image_surface_create_from_png((BuildDir + "/" + name).c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << name;
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        const int w = cairo_image_surface_get_width(picture);
        const int h = cairo_image_surface_get_height(picture);
        // The border's ink, 0x243456, stroked 4 wide over rows and columns 1 to 5.
        auto border = [&](int x, int y) {
            const unsigned char* p = data + y * stride + x * 4; // B, G, R, A
            // The allowance of 24 in each channel accepts small colour shifts along the stroke's
            // edge, while full opacity is required.
            return p[3] == 255 && std::abs(p[0] - 0x56) < 24 && std::abs(p[1] - 0x34) < 24 &&
                   std::abs(p[2] - 0x24) < 24;
        };
        // "covered" counts sampled points where the border's ink is not to be seen, "outside"
        // sampled points beyond the border that aren't fully transparent. Both must be 0.
        int covered = 0, outside = 0;
        // Row 4 lies within the border and row 0 beyond it. The 24 pixels next to each corner are
        // left out, here and for the columns below.
        for (int x = 24; x < w - 24; ++x) {
            covered += border(x, 4) ? 0 : 1;
            outside += data[x * 4 + 3] != 0 ? 1 : 0;
        }
        for (int y = 24; y < h - 24; ++y) {
            // Column w - 5 mirrors column 4: in a picture 300 wide it is 295, four in from the
            // last column, 299.
            covered += (border(4, y) ? 0 : 1) + (border(w - 5, y) ? 0 : 1);
            outside += data[y * stride + 3] != 0 ? 1 : 0;
        }
        EXPECT_EQ(covered, 0) << name << ": a figure covers the frame's border";
        EXPECT_EQ(outside, 0) << name << ": something is drawn outside the frame";
        cairo_surface_destroy(picture);
    }
}

// ---- The game's own sources ----

struct Literal {
    std::string text;
    // The prefix decides where a name is looked up: among the tree's files, or among the frames of
    // the sheets.
    bool isFile() const { return text.rfind("res/", 0) == 0; }
};

// String literals that end in an asset extension.
std::vector<Literal> assetLiterals(const std::string& source)
{
    // Quotes, backslashes and line breaks are excluded, so a match can't run from one literal into
    // the next. Group 1 is the text without its quotes. The pattern is static because compiling it
    // for each source file would be slow.
    static const std::regex pattern("\"([^\"\\\\\\n]*\\.(png|plist|fnt|mp3|wav))\"");
    std::vector<Literal> out;
    for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it)
        out.push_back({(*it)[1]});
    return out;
}

// A format becomes a pattern: %s a language code, %d a number. Formats
// that name nothing but an extension or a suffix are filled in elsewhere.
bool toPattern(const std::string& literal, std::regex& pattern, bool& perLanguage)
{
    // The part after the last slash, or the whole literal when it has none. "res/music/%s.mp3"
    // leaves "%s.mp3", which starts with a placeholder and is therefore not checked.
    std::string base = literal.substr(literal.rfind('/') == std::string::npos ? 0 : literal.rfind('/') + 1);
    if (base.rfind("%", 0) == 0 || base.rfind(".", 0) == 0)
        return false;
    std::string text;
    perLanguage = false;
    for (size_t i = 0; i < literal.size(); ++i) {
        char c = literal[i];
        if (c == '%' && i + 1 < literal.size() && literal[i + 1] == 'd') {
            text += "[0-9]+";
            ++i;
        } else if (c == '%' && i + 2 < literal.size() && literal.compare(i + 1, 3, "02d") == 0) {
            text += "[0-9][0-9]";
            // Together with the loop's own step this passes all four characters of "%02d".
            // "hit_%02d.png" then matches hit_07.png but not hit_7.png.
            i += 3;
        } else if (c == '%' && i + 1 < literal.size() && literal[i + 1] == 's') {
            // The only group in the pattern, so the caller can read the language from group 1; the
            // number patterns must stay without one. The codes have to agree with Languages, whose
            // size the caller compares with the number of codes found.
            text += "(en|zh|ja)";
            perLanguage = true;
            ++i;
        } else if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) {
            // Escaped so that the dot in ".png" matches a dot and nothing else.
            text += '\\';
            text += c;
        } else {
            text += c;
        }
    }
    pattern = std::regex(text);
    return true;
}

// Tests the two helpers on a made-up source, without the generated tree. "%s.png" shows the split
// between them: assetLiterals() reports it and toPattern() turns it down.
TEST(AssetLiterals, FindsAssetNamesAndFormatsInSource)
{
    const std::string source = R"(
        cache->addSpriteFramesWithFile("res/game/ingame.plist");
        auto sky = Sprite::createWithSpriteFrameName(StringUtils::format("area_%d_sky.png", area));
        label = Label::createWithBMFont(format("res/font/%s/font_title.fnt", lang), "");
        playEffect("res/sound/se_sword.wav"); // "not an asset"
        const char* icon = "%s.png";
        std::string text = "a label";
    )";
    std::vector<std::string> found;
    for (const auto& literal : assetLiterals(source))
        found.push_back(literal.text);
    EXPECT_EQ(found, (std::vector<std::string>{"res/game/ingame.plist", "area_%d_sky.png", "res/font/%s/font_title.fnt",
                                               "res/sound/se_sword.wav", "%s.png"}));
    std::regex pattern;
    bool perLanguage = false;
    ASSERT_TRUE(toPattern("area_%d_sky.png", pattern, perLanguage));
    EXPECT_TRUE(std::regex_match("area_12_sky.png", pattern));
    EXPECT_FALSE(std::regex_match("area_x_sky.png", pattern));
    EXPECT_FALSE(perLanguage);
    ASSERT_TRUE(toPattern("res/font/%s/font_title.fnt", pattern, perLanguage));
    EXPECT_TRUE(perLanguage);
    EXPECT_TRUE(std::regex_match("res/font/ja/font_title.fnt", pattern));
    EXPECT_FALSE(toPattern("%s.png", pattern, perLanguage));
}

// Every asset name written in the game's sources names something in the
// tree: a file for "res/..." paths, a frame of some sheet otherwise, and a
// per-language name exists for all three languages.
TEST_F(AssetTree, EveryAssetNameInTheGameSourcesExists)
{
    // The two pools that literals are looked up in: files by their path from the build folder,
    // frames by name alone, whichever sheet holds them.
    std::set<std::string> files, frames;
    std::error_code error;
    for (fs::recursive_directory_iterator it(BuildDir + "/res", error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.insert(fs::relative(it->path(), BuildDir).generic_string());
    for (const auto& [plist, sheet] : *s_Sheets)
        for (const auto& [name, rect] : sheet.frames)
            frames.insert(name);

    int checked = 0;
    for (fs::recursive_directory_iterator it(SourceDir + "/Classes", error), end; !error && it != end;
         it.increment(error)) {
        auto extension = it->path().extension();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        for (const auto& literal : assetLiterals(readText(it->path()))) {
            const auto& pool = literal.isFile() ? files : frames;
            // A bare extension (".png" appended to a data-driven name) names nothing itself.
            if (literal.text.rfind('.', 0) == 0)
                continue;
            // The tail of a path built by concatenation ("res/font/" + code +
            // "/font_stage.fnt"): some file ends with it, and when the part
            // before it is a language code, every language has one.
            if (literal.text.rfind('/', 0) == 0) {
                // The folders directly above the files that end with this tail:
                // res/font/en/font_stage.fnt adds "en" for "/font_stage.fnt".
                std::set<std::string> folders;
                for (const auto& name : files)
                    if (name.size() > literal.text.size() &&
                        name.compare(name.size() - literal.text.size(), literal.text.size(), literal.text) == 0)
                        folders.insert(fs::path(name).parent_path().filename().string());
                bool perLanguage = false;
                // One language code among the folders is enough to make the name per-language. If
                // en and ja have the file and zh doesn't, the loop below fails for zh.
                for (const auto& language : Languages)
                    perLanguage = perLanguage || folders.count(language);
                EXPECT_FALSE(folders.empty()) << literal.text << " in " << it->path().string();
                for (const auto& language : Languages)
                    EXPECT_TRUE(!perLanguage || folders.count(language))
                        << literal.text << " for " << language << " in " << it->path().string();
                ++checked;
                continue;
            }
            // A name without a placeholder is looked up directly, which spares building a pattern.
            if (literal.text.find('%') == std::string::npos) {
                EXPECT_TRUE(pool.count(literal.text)) << literal.text << " in " << it->path().string();
                ++checked;
                continue;
            }
            std::regex pattern;
            bool perLanguage = false;
            if (!toPattern(literal.text, pattern, perLanguage))
                continue;
            std::set<std::string> languages;
            for (const auto& name : pool) {
                std::smatch m;
                // Collects which languages have a match, or the single word "any" for a format
                // without a language. "res/font/%s/font_title.fnt" should end with three entries
                // and "area_%d_sky.png" with one; no match leaves 0 and fails either way.
                if (std::regex_match(name, m, pattern))
                    languages.insert(perLanguage ? std::string(m[1]) : "any");
            }
            EXPECT_EQ(languages.size(), perLanguage ? Languages.size() : 1u)
                << literal.text << " in " << it->path().string();
            ++checked;
        }
    }
    std::printf("checked %d asset names of the game's sources\n", checked);
}

// A second run of the generator writes the same bytes as the build's run.
TEST(AssetGenerator, TwoRunsWriteIdenticalTrees)
{
    // Kept outside res/, so the tests that walk the build's tree never see the second copy.
    const fs::path rerun = fs::path(BuildDir) / "tests" / "assets" / "rerun";
    std::error_code error;
    // Files left by an earlier, interrupted run would otherwise show up as extra names in the
    // comparison.
    fs::remove_all(rerun, error);
    // Paths are quoted so that spaces in them survive the shell. The contact sheets go beside
    // res/, where they aren't compared, and the log goes beside the rerun folder, so it outlives
    // the clean-up.
    std::string command = std::string("\"") + ASSETGEN_PROGRAM + "\" --data \"" + DataDir + "\" --out \"" +
                          (rerun / "res").string() + "\" --contact \"" + (rerun / "contact_sheets").string() +
                          "\" > \"" + (rerun.parent_path() / "rerun.log").string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path original = fs::path(BuildDir) / "res";
    std::set<std::string> a, b;
    for (fs::recursive_directory_iterator it(original), end; it != end; ++it)
        if (it->is_regular_file())
            a.insert(fs::relative(it->path(), original).generic_string());
    for (fs::recursive_directory_iterator it(rerun / "res"), end; it != end; ++it)
        if (it->is_regular_file())
            b.insert(fs::relative(it->path(), rerun / "res").generic_string());
    // Names are compared first, so an extra or missing file is reported as such, and each file
    // read below exists in both trees.
    ASSERT_EQ(a, b);
    // Comparing inside EXPECT_TRUE keeps the files' binary content out of the failure message.
    for (const auto& file : a)
        EXPECT_TRUE(readText(original / file) == readText(rerun / "res" / file)) << file << " differs";
    // Reached only when the generator ran and the names agreed; after a failed ASSERT the second
    // tree stays on disk for a look.
    fs::remove_all(rerun, error);
}

} // namespace
