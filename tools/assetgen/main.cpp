// assetgen: draws the whole res/ tree from code and copies the authored
// data beside it. Usage:
//   assetgen --data <assets/data> --out <build>/res --contact <build>/contact_sheets [--threads N]
// Two runs with the same sources write byte-identical trees.
#include "Art.h"
#include "AssetNames.h"
#include "Atlas.h"
#include "BitmapFont.h"
#include "GameData.h"
#include "Icons.h"
#include "Preview.h"
#include "Sound.h"
#include "Util.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <sched.h>

namespace fs = std::filesystem;
using namespace AssetGen;

namespace {

// Every field starts empty or zero, and parseOptions and main read those as "not given". The three
// paths are required; a thread count of 0 leaves the choice to main.
struct Options {
    std::string data;
    std::string out;
    std::string contact;
    unsigned threads = 0;
};

// Reads the arguments as key and value pairs, in any order; a repeated key keeps its last value.
// An unknown key rejects the whole command line, and main then prints the usage and exits with 2.
bool parseOptions(int argc, char** argv, Options& options)
{
    // The step of two needs a value after each key. With "--data d --out o --contact" the last key
    // has none, so the loop ends before it, contact stays empty and the final check returns false.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--data")
            options.data = argv[i + 1];
        else if (key == "--out")
            options.out = argv[i + 1];
        else if (key == "--contact")
            options.contact = argv[i + 1];
        else if (key == "--threads")
            options.threads = unsigned(std::atoi(argv[i + 1]));
        else
            return false;
    }
    // Only the paths are checked. Text that is not a number after --threads becomes 0 through
    // atoi, which means the same as leaving the option out.
    return !options.data.empty() && !options.out.empty() && !options.contact.empty();
}

// The cores this process may run on, which is fewer than the machine's
// under taskset or a container's CPU set.
unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process id 0 asks about the caller itself. If the call fails, the fallback may return 0 when
    // the count is unknown; main raises that to 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

bool endsWith(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    // The length test must come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap round, and compare would throw for a position past the end.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The language of a per-language sheet or picture path, "en" otherwise.
std::string languageOf(const std::string& path)
{
    // The slashes on both sides make the code match a whole folder name only, so
    // "res/menu/x.plist" does not count as "en" because of the letters inside "menu".
    for (const auto& language : Languages)
        if (path.find("/" + language + "/") != std::string::npos)
            return language;
    return "en";
}

// Sheets of one group share pages, and a screen loads whole pages: the menus
// share theirs; a play screen loads the in-game page, the opponents' page,
// its language's words and its area's scenery, so no stage holds another
// area's scenery or another language's words. The opponents keep a page of
// their own: one stage's opponents drawn from two pages would break the
// batches at every change of depth.
std::string groupOf(const std::string& sheet)
{
    // rfind with position 0 can only match at the start, so this is a prefix test that does not
    // search the rest of the path.
    if (sheet.rfind("res/start/", 0) == 0 || sheet.rfind("res/stagelist/", 0) == 0)
        return "menu";
    // The group is the name of the folder holding the sheet: "res/scene/area3/x.plist" gives
    // "area3", so all sheets in one area folder share a group.
    if (sheet.rfind("res/scene/area", 0) == 0)
        return fs::path(sheet).parent_path().filename().string();
    if (sheet.rfind("res/npc/", 0) == 0)
        return "npc";
    // This is the catch-all: a sheet outside the folders above, other than the in-game one, joins
    // the words of its language, or "play_en" when its path names no language.
    if (sheet != IngameSheet)
        return "play_" + languageOf(sheet);
    return "play";
}

// Packing order: what every play screen draws, then the areas.
int rankOf(const std::string& sheet)
{
    if (sheet == IngameSheet || sheet == StageListSheet)
        return 0;
    if (sheet.rfind("res/game/", 0) == 0 || sheet == BuffIconSheet)
        return 1;
    if (sheet.rfind("res/npc/", 0) == 0)
        return 2;
    return 3;
}

// "m3_ghost2_1.png" -> stem "m3_ghost2", frame 1.
bool splitOpponentFrame(const std::string& name, std::string& stem, int& frame)
{
    if (!endsWith(name, ".png"))
        return false;
    std::string base = name.substr(0, name.size() - 4);
    size_t underscore = base.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= base.size())
        return false;
    // atoi gives 0 for a part that is not a number, and the last line rejects 0. So
    // "m3_ghost2.png", whose last part is "ghost2", is no opponent frame. The outputs are already
    // written by then and mean something only when the result is true.
    frame = std::atoi(base.c_str() + underscore + 1);
    stem = base.substr(0, underscore);
    return frame > 0 && base[0] == 'm';
}

// Picks the drawing routine for one frame, mostly by its name, and the first match wins. A name
// that begins with "m" and ends in an underscore and a positive number therefore goes to
// opponentArt and never reaches interfaceArt. A result with no width tells main that there is no
// picture.
Art frameArt(const std::string& sheet, const std::string& frame)
{
    std::string stem;
    int index = 0;
    // A hero name that heroArt does not know comes back with no width and falls through to the
    // later tests instead of failing here.
    if (frame.rfind("valkan_", 0) == 0) {
        Art hero = heroArt(frame);
        if (hero.width > 0)
            return hero;
    }
    // The area number starts right after the five characters of "area_", and atoi stops at the
    // first non-digit: "area_3_tree.png" gives 3.
    if (frame.rfind("area_", 0) == 0)
        return sceneryArt(frame, std::atoi(frame.c_str() + 5));
    if (frame == "pillar.png")
        return pillarArt();
    if (frame == "section.png")
        return sectionArt();
    if (sheet == BuffIconSheet)
        return buffIconArt(frame.substr(0, frame.size() - 4));
    if (splitOpponentFrame(frame, stem, index))
        return opponentArt(stem, index);
    return interfaceArt(frame, languageOf(sheet));
}

// The look depends on the file's stem alone, so the same font in several language folders looks
// alike. A stem not listed takes the last look.
FontLook fontLook(const std::string& path)
{
    std::string stem = fs::path(path).stem().string();
    FontLook look;
    if (stem == "font_ingame")
        look = {46, FontWeight::Bold, 0xFFFFFFFF, 0x1A2436FF, 3.5, 3, 0x00000080};
    else if (stem == "font_title")
        look = {42, FontWeight::Bold, 0xFFF4C8FF, 0x5A2A0EFF, 3, 3, 0x00000070};
    else if (stem == "font_stage")
        look = {34, FontWeight::Bold, 0xFFFFFFFF, 0x243456FF, 3, 2, 0x00000060};
    else if (stem == "font_buff_title")
        look = {28, FontWeight::Bold, 0xFFFFFFFF, 0x2B1B47FF, 2.5, 2, 0x00000060};
    else if (stem == "font_buff_info")
        look = {23, FontWeight::Regular, 0xFFFFFFFF, 0x101828FF, 1.5, 0, 0};
    else if (stem == "font_setting_menu")
        look = {32, FontWeight::Bold, 0xFFFFFFFF, 0x1E3050FF, 2.5, 2, 0x00000060};
    else
        look = {22, FontWeight::Regular, 0xFFFFFFFF, 0x101828FF, 1.5, 0, 0};
    return look;
}

// Four stems have a style of their own. Any other is looked up among the stages, and the style
// follows the area of the first stage that plays it, so a track shared by two areas takes the mood
// of the earlier stage.
MusicStyle musicStyle(const std::string& stem, const GameData& data)
{
    if (stem == "bgm_main")
        return {1, 126, 60, false, 24, 0, 1.0, true, false};
    if (stem == "bgm_fail")
        return {21, 96, 57, true, 12, 1, 0.3, false, true};
    if (stem == "bgm_victory")
        return {22, 140, 60, false, 20, 0, 1.0, true, false};
    if (stem == "bgm_ending")
        return {23, 96, 65, false, 20, 3, 0.5, false, false};
    // A stage's music takes the mood of its area.
    int area = 1;
    // The stage data names the file with its extension while the stem has none, hence the added
    // ".mp3". If no stage matches, area stays 1.
    for (const auto& stage : data.stages)
        if ("res/music/" + stage.bgmFileName == "res/music/" + stem + ".mp3") {
            area = stage.areaSn;
            break;
        }
    static const MusicStyle byArea[] = {
        {11, 132, 62, false, 20, 0, 1.0, false, false}, {12, 112, 57, true, 20, 1, 0.8, false, false},
        {13, 138, 64, true, 24, 2, 1.0, false, false},  {14, 104, 65, false, 16, 3, 0.6, false, false},
        {15, 120, 55, true, 20, 0, 0.9, true, false},   {16, 144, 60, true, 24, 2, 1.0, false, false},
    };
    // Areas count from 1 and the table from 0: area 4 reads entry 3. The clamp keeps the index
    // inside the six rows, so area 9 would read the last one. A new area needs its own row and a
    // higher limit here.
    return byArea[std::clamp(area, 1, 6) - 1];
}

// Copies the tree under from into to, keeping its subfolders, and adds to copied for each file. A
// missing source folder counts as success with nothing copied; the first file that fails ends the
// copy.
bool copyData(const std::string& from, const std::string& to, int& copied)
{
    std::error_code error;
    if (!fs::exists(from, error))
        return true;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path());
    // Directory iteration has no fixed order. Sorting makes the order of copying, and the file
    // named in an error, the same on each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        fs::path target = fs::path(to) / fs::relative(file, from);
        fs::create_directories(target.parent_path(), error);
        // This call sets error anew, so the test below sees its result; a target folder that could
        // not be made shows up here as a failed copy.
        fs::copy_file(file, target, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "assetgen: cannot copy [%s]: %s\n", file.string().c_str(), error.message().c_str());
            return false;
        }
        ++copied;
    }
    return true;
}

// Returns the bytes of all regular files under root. It adds to files without resetting it, so the
// caller must start from 0.
uintmax_t treeSize(const std::string& root, int& files)
{
    uintmax_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) {
            total += it->file_size();
            ++files;
        }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: assetgen --data <assets/data> --out <res folder> --contact <folder> [--threads N]\n");
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    // A count given by the user is taken as it is; otherwise it is kept between 1 and 8, so 0
    // known cores give 1 thread and 16 cores give 8.
    unsigned threads = options.threads ? options.threads : std::max(1u, std::min(8u, usableCores()));

    GameData data = loadGameData(options.data);
    for (const auto& warning : data.warnings)
        std::fprintf(stderr, "assetgen: warning: %s, using defaults\n", warning.c_str());

    // The output root is the folder that holds res/; names are "res/...".
    const std::string root = fs::path(options.out).parent_path().string();
    std::error_code error;
    // Both folders are deleted whole, so nothing from an earlier run survives under a name no
    // longer in use. This has to come before copyData and the jobs, which write into them. A
    // folder that does not exist yet is no error.
    fs::remove_all(options.out, error);
    fs::remove_all(options.contact, error);
    int copied = 0;
    if (!copyData(options.data, options.out, copied))
        return 1;

    // Sheets and their frames, each name once.
    std::map<std::string, std::set<std::string>> sheetFrames;
    // Indexing the map is enough to create an entry, so a sheet that gets no frames below still
    // ends up in the list.
    for (const auto& sheet : sheetPaths(data))
        sheetFrames[sheet];
    for (const auto& f : fixedFrames())
        sheetFrames[f.sheet].insert(f.frame);
    for (const auto& f : dataFrames(data))
        sheetFrames[f.sheet].insert(f.frame);

    std::vector<Sheet> sheets;
    // The map and its sets iterate in sorted order, so sheets and frames come out in the same
    // order however the data listed them.
    for (const auto& [path, frames] : sheetFrames) {
        Sheet sheet;
        sheet.plistPath = path;
        sheet.group = groupOf(path);
        sheet.rank = rankOf(path);
        for (const auto& frame : frames)
            sheet.frames.push_back({frame, nullptr});
        sheets.push_back(std::move(sheet));
    }

    std::vector<std::string> files = fixedFiles();
    for (const auto& f : dataFiles(data))
        files.push_back(f);
    std::sort(files.begin(), files.end());
    // unique drops only neighbouring duplicates, which is why the sort comes first. A name left in
    // twice would give two jobs writing the same file at once.
    files.erase(std::unique(files.begin(), files.end()), files.end());

    // Jobs on several threads share these. A failing job sets the flag and the others carry on, so
    // one run can report several problems; main looks at the flag only after each batch.
    std::atomic<bool> failed{false};
    std::atomic<int> pictures{0}, fonts{0}, effects{0}, tracks{0};
    std::mutex logMutex;
    std::vector<std::function<void()>> jobs;

    // Music first: the longest jobs.
    for (const auto& file : files) {
        if (file.rfind("res/music/", 0) != 0)
            continue;
        // The job runs later, in runJobs, so it keeps its own copy of the name. The rest is
        // captured by reference and must outlive the batch; data is only read.
        jobs.push_back([&, file] {
            std::string stem = fs::path(file).stem().string();
            if (!writeMp3(root + "/" + file, synthMusic(musicStyle(stem, data)), 64))
                failed = true;
            ++tracks;
        });
    }
    for (const auto& file : files) {
        if (file.rfind("res/sound/", 0) != 0)
            continue;
        jobs.push_back([&, file] {
            std::string stem = fs::path(file).stem().string();
            std::vector<float> samples = synthEffect(stem);
            if (samples.empty()) {
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "assetgen: no sound for [%s]\n", file.c_str());
                failed = true;
                return;
            }
            bool ok = endsWith(file, ".wav") ? writeWav(root + "/" + file, samples)
                                             : writeMp3(root + "/" + file, samples, 64);
            if (!ok)
                failed = true;
            ++effects;
        });
    }
    for (const auto& file : files) {
        if (!endsWith(file, ".fnt"))
            continue;
        jobs.push_back([&, file] {
            std::set<char32_t> characters;
            // The in-game font needs just printable ASCII, 0x20 to 0x7E, 95 characters. The others
            // take the character set of their language, and at() throws if data holds none for it.
            if (fs::path(file).stem() == "font_ingame")
                for (char32_t c = 0x20; c < 0x7F; ++c)
                    characters.insert(c);
            else
                characters = data.characters.at(languageOf(file));
            FontResult result;
            if (!writeBitmapFont(root, file, characters, fontLook(file), result))
                failed = true;
            // A missing glyph is only reported; it does not by itself fail the run.
            if (!result.missing.empty()) {
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "assetgen: [%s] has no glyph for: %s\n", file.c_str(), result.missing.c_str());
            }
            ++fonts;
        });
    }
    for (const auto& file : files) {
        if (!endsWith(file, ".png"))
            continue;
        jobs.push_back([&, file] {
            Art art = pictureArt(file);
            if (art.width <= 0) {
                failed = true;
                return;
            }
            cairo_surface_t* surface = paintSurface(art.width, art.height, art.draw);
            if (!writePng(root + "/" + file, surface))
                failed = true;
            cairo_surface_destroy(surface);
            ++pictures;
        });
    }
    for (auto& sheet : sheets) {
        for (auto& frame : sheet.frames) {
            // The job holds pointers into sheets and its frames, so neither vector may grow or be
            // reordered until the batch is done. Each job writes the image of its own frame only,
            // so no lock is needed.
            Sheet* owner = &sheet;
            Frame* target = &frame;
            jobs.push_back([&, owner, target] {
                Art art = frameArt(owner->plistPath, target->name);
                if (art.width <= 0) {
                    std::lock_guard<std::mutex> lock(logMutex);
                    std::fprintf(stderr, "assetgen: no picture for frame [%s] of [%s]\n", target->name.c_str(),
                                 owner->plistPath.c_str());
                    failed = true;
                    // An empty 8 by 8 picture stands in, so the frame still gets a surface. It
                    // never reaches a page, because the failure flag stops main before packing.
                    art = {8, 8, [](cairo_t*) {}};
                }
                target->image = paintSurface(art.width, art.height, art.draw);
            });
        }
    }
    // Packing below needs the finished image of every frame, so the whole batch must be done when
    // this returns.
    runJobs(jobs, threads);
    if (failed) {
        releaseSheets(sheets);
        return 1;
    }

    std::vector<Page> pages;
    std::vector<size_t> pageOfSheet;
    // Fills pages and, for each sheet by its index, the page it landed on. The order of sheets
    // must not change after this, since the plist jobs use the same index.
    if (!packSheets(sheets, pages, pageOfSheet)) {
        releaseSheets(sheets);
        return 1;
    }
    // Without this the second runJobs would repeat the whole first batch, music included.
    jobs.clear();
    for (const auto& page : pages)
        jobs.push_back([&, pagePtr = &page] {
            if (!writePage(root, *pagePtr, sheets))
                failed = true;
        });
    for (size_t i = 0; i < sheets.size(); ++i)
        jobs.push_back([&, i] {
            if (!writePlist(root, sheets[i], i, pages[pageOfSheet[i]]))
                failed = true;
            // Cuts the 4 characters of "res/" and the 6 of ".plist": "res/npc/a.plist" has 15
            // characters, so 5 are kept, "npc/a", and the contact sheet goes to
            // npc/a/contact_sheet.png.
            std::string name = sheets[i].plistPath.substr(4, sheets[i].plistPath.size() - 4 - 6);
            if (!writeContactSheet(options.contact + "/" + name + "/contact_sheet.png", sheets[i]))
                failed = true;
        });
    jobs.push_back([&] {
        if (!writeAppIcons(options.out + "/icons"))
            failed = true;
    });
    // One still of the play screen per area, from the frames just drawn.
    std::map<std::string, cairo_surface_t*> playFrames;
    // Only the in-game sheet has the group "play". The map borrows the surfaces, which still
    // belong to the sheets, so it is of no use after releaseSheets.
    for (const auto& sheet : sheets)
        if (sheet.group == "play" && languageOf(sheet.plistPath) == "en")
            for (const auto& frame : sheet.frames)
                playFrames[frame.name] = frame.image;
    for (const auto& area : data.areas)
        jobs.push_back([&, areaPtr = &area] {
            std::string path = options.contact + "/play_area" + std::to_string(areaPtr->sn) + ".png";
            // The contact folder was deleted at the start, so its path is made again before the
            // still is written.
            if (!makeParentDirs(path) || !writePlayPreview(path, *areaPtr, playFrames))
                failed = true;
        });
    runJobs(jobs, threads);

    size_t frameCount = 0;
    for (const auto& sheet : sheets)
        frameCount += sheet.frames.size();
    size_t sheetCount = sheets.size();
    // The surfaces are read by the page, contact sheet and preview jobs, so they can go only after
    // the second batch. Releasing them before the test of the flag frees them on failure too.
    releaseSheets(sheets);
    if (failed)
        return 1;

    int fileCount = 0;
    // Measured last, so it covers the copied data, the sounds, the pages and the icons under the
    // output folder.
    uintmax_t size = treeSize(options.out, fileCount);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu sheets (%zu frames) on %zu pages, %d pictures, %d fonts, %d sounds, %d tracks, "
                "%d data files; %d files, %.1f MB in %.1f s on %u threads\n",
                sheetCount, frameCount, pages.size(), pictures.load(), fonts.load(), effects.load(), tracks.load(),
                copied, fileCount, double(size) / 1e6, seconds, threads);
    return 0;
}
