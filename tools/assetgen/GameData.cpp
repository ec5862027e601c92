/*
 * Turns the CSV tables under the data folder into one GameData value. loadGameData drives the
 * work: it reads one folder per language, merges the rows into shared results, then fills gaps
 * with defaults and reads the animation table beside those folders. Text flows from readText
 * through parseCsv to cellInt for the tables, and separately through decodeUtf8 to collect the
 * characters in use. The defaults must come after the language loop, since they test whether any
 * language supplied rows.
 */
#include "GameData.h"

#include "Util.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace AssetGen {

namespace {

// Returns false and leaves text untouched when the file can't be opened. An empty file still
// counts as read, so it yields no rows and no warning.
bool readText(const std::filesystem::path& path, std::string& text)
{
    // Binary mode keeps the bytes as stored, so a CR before an LF survives until parseCsv trims
    // it.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::string trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    // isspace is undefined for negative values, which UTF-8 bytes from 0x80 up become where char
    // is signed, hence the cast.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Printable ASCII and the fixed catalogue texts of the two speed buffs,
// which the game writes in one language for all.
const char* const FixedTexts[] = {"加速",    "怪物前進速度變快", "友善模式",           "怪物前進速度變慢；出現間隔變長",
                                  "success", "Error Tip Type",   "column index error", "row index error"};

} // namespace

// A blank line gives an empty row, so callers must check the size before indexing. A final LF adds
// no row.
std::vector<std::vector<std::string>> parseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        std::vector<std::string> cells;
        size_t start = 0;
        // "a,,b" gives three cells, the middle one empty, while "a,b," gives two because start has
        // reached the end of the line.
        while (start < line.size()) {
            size_t comma = line.find(',', start);
            if (comma == std::string::npos)
                comma = line.size();
            cells.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        for (auto& cell : cells) {
            for (size_t at = cell.find("\\n"); at != std::string::npos; at = cell.find("\\n"))
                cell.replace(at, 2, "\n");
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Leading digits are enough: "12x" gives 12. Empty, non-numeric and out-of-range cells all give 0.
int cellInt(const std::string& cell)
{
    std::istringstream in(cell);
    int value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}

std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that can't start a
        // sequence. Such bytes, and a lead whose sequence runs past the end of the text, are
        // skipped one at a time.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. E5 8A A0 starts as 5, becomes 0x14A, then 0x52A0.
        char32_t code = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Picks the shortest form for the code point, six bits per trailing byte: 0xE9 becomes C3 A9.
std::string encodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

GameData loadGameData(const std::string& dataRoot)
{
    namespace fs = std::filesystem;
    GameData data;
    const fs::path root = fs::path(dataRoot) / "data";
    std::map<int, AreaInfo> areas;
    std::string text;

    for (const auto& language : Languages) {
        auto& characters = data.characters[language];
        for (char32_t c = 0x20; c < 0x7F; ++c)
            characters.insert(c);
        for (const char* fixed : FixedTexts)
            for (char32_t c : decodeUtf8(fixed))
                characters.insert(c);

        const fs::path folder = root / language;
        std::error_code error;
        std::vector<fs::path> files;
        // The error_code overloads don't throw, so a missing language folder simply gives no
        // files.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".csv")
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            if (!readText(file, text))
                continue;
            // Whole files are scanned, headings and unused columns included. Control characters
            // such as LF and tab are left out.
            for (char32_t c : decodeUtf8(text))
                if (c >= 0x20 && c != 0x7F)
                    characters.insert(c);
            // A "\n" pair in a cell is a line break, not two characters the
            // font must hold, but both are printable ASCII anyway.
        }

        if (readText(folder / "area_list.csv", text)) {
            for (const auto& row : parseCsv(text)) {
                if (row.size() < 6)
                    continue;
                // Languages share one entry per sn. The first non-empty name stays, and each count
                // grows to the largest seen: 2 in one language and 3 in another gives 3.
                AreaInfo& area = areas[cellInt(row[0])];
                area.sn = cellInt(row[0]);
                if (area.name.empty())
                    area.name = row[1];
                area.sideItemCount = std::max(area.sideItemCount, cellInt(row[2]));
                area.sideCoverCount = std::max(area.sideCoverCount, cellInt(row[3]));
                area.roadItemCount = std::max(area.roadItemCount, cellInt(row[4]));
                area.roadCoverCount = std::max(area.roadCoverCount, cellInt(row[5]));
            }
        } else {
            data.warnings.push_back("no " + (folder / "area_list.csv").string());
        }
        if (readText(folder / "stage_list.csv", text)) {
            for (const auto& row : parseCsv(text))
                if (row.size() >= 4)
                    data.stages.push_back({cellInt(row[0]), cellInt(row[1]), row[3]});
        } else {
            data.warnings.push_back("no " + (folder / "stage_list.csv").string());
        }
        if (readText(folder / "buff_list.csv", text)) {
            for (const auto& row : parseCsv(text))
                if (row.size() >= 7 && !row[6].empty())
                    data.buffIcons.insert(row[6]);
        } else {
            data.warnings.push_back("no " + (folder / "buff_list.csv").string());
        }
        if (readText(folder / "string_list.csv", text)) {
            // emplace keeps the first text when a key repeats within a language.
            for (const auto& row : parseCsv(text))
                if (row.size() >= 2)
                    data.strings[language].emplace(row[0], row[1]);
        }
    }

    if (areas.empty()) {
        // The catalogue the game is built around: five story areas and the
        // special area.
        for (int sn = 1; sn <= 6; ++sn)
            areas[sn] = AreaInfo{sn, "Area " + std::to_string(sn), 3, 2, 3, 3};
    }
    for (auto& [sn, area] : areas)
        data.areas.push_back(area);
    if (data.stages.empty()) {
        for (int sn = 1; sn <= 28; ++sn) {
            // Five stages per area: sn 7 gives 6 / 5 + 1 = 2. Stages 26 to 28 go to area 6.
            int areaSn = sn <= 25 ? (sn - 1) / 5 + 1 : 6;
            data.stages.push_back({areaSn, sn, "bgm_area" + std::to_string(areaSn) + ".mp3"});
        }
    }
    // The speed buffs' icon is fixed in the code, not in the data.
    data.buffIcons.insert("buff_07");
    // A size of 1 means the tables named no icon besides buff_07, so the numbers 0 to 7 are filled
    // in; the set absorbs the repeat.
    if (data.buffIcons.size() == 1)
        for (int i = 0; i < 8; ++i)
            data.buffIcons.insert(formatInt("buff_%02d", i));

    if (readText(root / "monster_anime.csv", text)) {
        for (const auto& row : parseCsv(text)) {
            if (row.empty())
                continue;
            int sn = cellInt(row[0]);
            // The first row for an sn wins. Empty cells are dropped below, so a row with only an
            // sn still gets an entry, with no frames.
            if (data.anims.count(sn))
                continue;
            std::vector<std::string> frames;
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
