#pragma once

#include <string>

namespace engine {

// Reads asset files below one root folder, the folder that holds "res/".
// Asset paths are relative ("res/data/en/stage_list.csv"); absolute paths
// are read as they are.
class FileUtils {
public:
    static FileUtils& getInstance();

    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return m_AssetRoot; }

    // The path on disk of an asset path.
    std::string fullPathFor(const std::string& path) const;
    // The whole file, or an empty string (and one log line) when it is missing.
    std::string getStringFromFile(const std::string& path) const;
    bool isFileExist(const std::string& path) const;

private:
    std::string m_AssetRoot = ".";
};

} // namespace engine
