/*
 * Folds the fixed data files and then the sorted pattern files into one 64-bit FNV-1a hash and
 * remembers it per asset root and language, so a file edited after the first call does not change
 * the answer.
 */
#include "Replay/DataHash.h"

#include "engine/io/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace Replay {

namespace {

uint64_t fnv(uint64_t hash, const std::string& bytes)
{
    for (char c : bytes) {
        // The cast stops bytes above 0x7f from being sign-extended where char is signed, so
        // platforms agree.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

uint64_t dataHash(const std::string& language)
{
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    static std::map<std::string, uint64_t> known;
    const std::string key = files.fullPathFor("res") + "|" + language;
    if (auto it = known.find(key); it != known.end()) {
        return it->second;
    }
    std::vector<std::string> paths = {
        "res/data/" + language + "/stage_list.csv",
        "res/data/" + language + "/area_list.csv",
        "res/data/" + language + "/buff_list.csv",
        "res/data/monster_anime.csv",
    };
    std::vector<std::string> patterns;
    std::error_code ec;
    const fs::path root = files.fullPathFor("res/pattern");
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".csv") {
            patterns.push_back("res/pattern/" + fs::relative(it->path(), root, ec).generic_string());
        }
    }
    // Directory order is the file system's; the hash must not be.
    std::sort(patterns.begin(), patterns.end());
    paths.insert(paths.end(), patterns.begin(), patterns.end());
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::string& path : paths) {
        // The path and the zero bytes tie contents to their file: renaming a file, or moving text
        // from one to the next, changes what is hashed.
        hash = fnv(hash, path);
        hash = fnv(hash, std::string(1, '\0'));
        // A missing file counts as an empty one instead of failing.
        hash = fnv(hash, files.isFileExist(path) ? files.getStringFromFile(path) : std::string());
        hash = fnv(hash, std::string(1, '\0'));
    }
    known.emplace(key, hash);
    return hash;
}

} // namespace Replay
