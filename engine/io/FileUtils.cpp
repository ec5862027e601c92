/*
 * Turns asset paths into disk paths below one shared root and reads whole files from there.
 * Reading and the existence test both go through fullPathFor(), so they agree on which file a path
 * means.
 */
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

void FileUtils::setAssetRoot(const std::string& root)
{
    // Never left empty, because fullPathFor() calls back() on it, which is undefined for an empty
    // string.
    m_AssetRoot = root.empty() ? std::string(".") : root;
}

std::string FileUtils::fullPathFor(const std::string& path) const
{
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    // The roots "assets" and "assets/" both turn "a.csv" into "assets/a.csv".
    if (m_AssetRoot.back() == '/') {
        return m_AssetRoot + path;
    }
    return m_AssetRoot + "/" + path;
}

std::string FileUtils::getStringFromFile(const std::string& path) const
{
    const std::string full = fullPathFor(path);
    // A folder opens as a stream on Linux and then reads nothing; treat it as missing.
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(full, ec)) {
        in.open(full, std::ios::binary);
    }
    if (!in.is_open()) {
        logAt(LogLevel::Warning, "FileUtils: cannot read file [%s]", full.c_str());
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileUtils::isFileExist(const std::string& path) const
{
    // With an error_code a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(fullPathFor(path), ec);
}

} // namespace engine
