/*
 * Gathers what the CSV tables under the data folder name into one GameData. Each language folder
 * is read in turn, then the shared animation list. Areas are merged across languages, while stages
 * are appended for each. Missing tables never stop the load: defaults stand in for areas, stages
 * and icons after the language loop, once it is known that no language supplied them.
 */
#include "GameData.h"

#include "Data/CellReader.h"
#include "Data/CsvTable.h"
#include "Util.h"
#include "engine/base/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace AssetGen {

namespace {

// On failure text keeps its old content. loadGameData reuses one string for all files, so the
// result must be checked before text is parsed. Binary mode keeps the bytes the same on every
// platform.
bool readText(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Printable ASCII and the fixed catalogue texts of the two speed buffs,
// which the game writes in one language for all.
const char* const FixedTexts[] = {"加速",    "怪物前進速度變快", "友善模式",           "怪物前進速度變慢；出現間隔變長",
                                  "success", "Error Tip Type",   "column index error", "row index error"};

} // namespace

GameData loadGameData(const std::string& dataRoot)
{
    namespace fs = std::filesystem;
    GameData data;
    const fs::path root = fs::path(dataRoot) / "data";
    // Keyed by sn, so rows for one area from several languages meet in one entry and the final
    // list comes out in rising sn order.
    std::map<int, AreaInfo> areas;
    std::string text;

    for (const auto& language : Languages) {
        auto& characters = data.characters[language];
        for (char32_t c = 0x20; c < 0x7F; ++c)
            characters.insert(c);
        for (const char* fixed : FixedTexts)
            for (char32_t c : engine::utf8ToUtf32(fixed))
                characters.insert(c);

        const fs::path folder = root / language;
        // With an error code, a missing language folder ends the loop at once instead of throwing.
        std::error_code error;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".csv")
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            if (!readText(file, text))
                continue;
            // The whole text of each table counts, not just the columns used below. Line ends,
            // tabs and other control characters are left out because no glyph is needed for them.
            for (char32_t c : engine::utf8ToUtf32(text))
                if (c >= 0x20 && c != 0x7F)
                    characters.insert(c);
            // A "\n" pair in a cell is a line break, not two characters the
            // font must hold, but both are printable ASCII anyway.
        }

        if (readText(folder / "area_list.csv", text)) {
            for (const auto& row : AuthoredData::parseCsv(text)) {
                if (row.empty())
                    continue;
                const AreaInfo read = AuthoredData::readAreaRow(row);
                AreaInfo& area = areas[read.sn];
                area.sn = read.sn;
                // The first language with a name for the area decides it; later ones only raise
                // the counts.
                if (area.name.empty())
                    area.name = read.name;
                // The largest count wins, so the scenery covers every language: 3 in one table and
                // 5 in another gives 5.
                for (const auto& count : AuthoredData::AreaCountColumns)
                    area.*count.member = std::max(area.*count.member, read.*count.member);
            }
        } else {
            data.warnings.push_back("no " + (folder / "area_list.csv").string());
        }
        if (readText(folder / "stage_list.csv", text)) {
            for (const auto& row : AuthoredData::parseCsv(text)) {
                if (row.empty())
                    continue;
                const AuthoredData::StageRow stage = AuthoredData::readStageRow(row);
                // A stage listed in several languages appears here once for each, so sn is not
                // unique in data.stages.
                data.stages.push_back({stage.areaSn, stage.sn, stage.bgmFileName});
            }
        } else {
            data.warnings.push_back("no " + (folder / "stage_list.csv").string());
        }
        if (readText(folder / "buff_list.csv", text)) {
            // The icon name is the seventh column; shorter rows and empty names are skipped.
            for (const auto& row : AuthoredData::parseCsv(text))
                if (row.size() >= 7 && !row[6].empty())
                    data.buffIcons.insert(row[6]);
        } else {
            data.warnings.push_back("no " + (folder / "buff_list.csv").string());
        }
        // Unlike the tables above, a missing string list leaves no warning.
        if (readText(folder / "string_list.csv", text)) {
            for (const auto& row : AuthoredData::parseCsv(text))
                if (row.size() >= 2)
                    data.strings[language].emplace(row[0], row[1]);
        }
    }

    if (areas.empty()) {
        // The catalogue the game is built around: five story areas and the
        // special area.
        for (int sn = 1; sn <= 6; ++sn)
            areas[sn] = AreaInfo{sn, "Area " + std::to_string(sn), 3, 2, 3, 3, 0, 0};
    }
    for (auto& [sn, area] : areas)
        data.areas.push_back(area);
    if (data.stages.empty()) {
        for (int sn = 1; sn <= 28; ++sn) {
            // Five stages to an area: stage 5 gives 4 / 5 + 1 = 1, stage 6 gives 2 and stage 25
            // gives 5. Stages 26 to 28 go to area 6.
            int areaSn = sn <= 25 ? (sn - 1) / 5 + 1 : 6;
            data.stages.push_back({areaSn, sn, "bgm_area" + std::to_string(areaSn) + ".mp3"});
        }
    }
    // The speed buffs' icon is fixed in the code, not in the data.
    data.buffIcons.insert("buff_07");
    // Relies on the insert just above: a size of 1 means that no icon but buff_07 was found, and
    // the names buff_00 to buff_07 are filled in.
    if (data.buffIcons.size() == 1)
        for (int i = 0; i < 8; ++i)
            data.buffIcons.insert(formatInt("buff_%02d", i));

    if (readText(root / "monster_anime.csv", text)) {
        CellReader reader;
        for (const auto& row : AuthoredData::parseCsv(text)) {
            if (row.empty())
                continue;
            int sn = reader.toInt(row[0]);
            // The first row for an sn wins; later ones are ignored.
            if (data.anims.count(sn))
                continue;
            std::vector<std::string> frames;
            // Empty cells are dropped and the rest close up, so frame positions need not match
            // columns. A row with only a number still stores an empty list.
            for (size_t i = 1; i < row.size(); ++i)
                if (!row[i].empty())
                    frames.push_back(row[i]);
            data.anims[sn] = frames;
        }
    } else {
        data.warnings.push_back("no " + (root / "monster_anime.csv").string());
    }
    return data;
}

} // namespace AssetGen
