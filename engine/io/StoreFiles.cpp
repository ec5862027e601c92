/*
 * Checks, moves aside, restores and backs up the SQLite files of one save folder. Restored and
 * backed-up content is first written to a ".partial" file, synced, and then renamed to its final
 * name, after which the folder is synced. Failures come back as text: the checks return the reason
 * itself, with an empty string meaning usable, while moving, restoring and backing up put it in
 * `error`.
 */
#include "engine/io/StoreFiles.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* DatabaseName = "UserDefault.sqlite";
constexpr const char* BackupName = "UserDefault.backup.sqlite";
// Appended to the final name, so the unfinished file lies in the same folder and can be renamed
// into place.
constexpr const char* Partial = ".partial";

// A rename is only durable once the folder itself is synced.
void syncPath(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameFile(const std::string& from, const std::string& to, std::string& error)
{
    std::error_code ec;
    // On POSIX this replaces an existing target in one step, which the restore and the backup rely
    // on.
    fs::rename(from, to, ec);
    if (ec) {
        error = "cannot move " + from + " to " + to + ": " + ec.message();
        return false;
    }
    return true;
}

// Builds a name from the local time, to the second, that is free for both the database and its
// log, since a rename would overwrite an earlier copy. If the plain name is taken, "-2" is tried,
// then "-3" and so on.
std::string dated(const std::string& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/UserDefault.damaged-" + stamp;
    std::string path = base + ".sqlite";
    std::error_code ec;
    for (int n = 2; fs::exists(path, ec) || fs::exists(path + "-wal", ec); ++n) {
        path = base + "-" + std::to_string(n) + ".sqlite";
    }
    return path;
}

// The handle is null when SQLite could not even allocate it; the text then comes from the bare
// code.
std::string errorOf(sqlite3* db, int rc)
{
    return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

} // namespace

StoreFiles::StoreFiles(const std::string& folder)
    : m_Folder(folder), m_Database(folder + "/" + DatabaseName), m_Backup(folder + "/" + BackupName)
{
}

std::string StoreFiles::check(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    std::string verdict;
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem. From here on rc is SQLITE_ROW on success, and any other value is an error.
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        verdict = text != nullptr ? text : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
        return errorOf(db, rc);
    }
    if (verdict != "ok") {
        return "damaged: " + verdict;
    }

    std::vector<std::string> tables;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                            &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        tables.emplace_back(name != nullptr ? name : "");
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        return errorOf(db, rc);
    }
    for (const std::string& table : tables) {
        if (table != "kv") {
            return "not a save of this game: it holds a table " + table;
        }
    }
    // Having no tables passes, because the store creates kv itself when it opens the file.
    if (tables.empty()) {
        return {}; // a fresh store
    }
    std::set<std::string> columns;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        columns.emplace(name != nullptr ? name : "");
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        return errorOf(db, rc);
    }
    // Compared as a set, so the order of columns does not matter, but a missing or extra one does.
    // A kv with only key and value is reported with the list "key, value".
    if (columns != std::set<std::string>{"key", "kind", "value"}) {
        std::string list;
        for (const std::string& column : columns) {
            list += (list.empty() ? "" : ", ") + column;
        }
        return "not a save of this game: its table kv has the columns " + list;
    }
    return {};
}

// SQLite reads a file lazily, so one that is no database can open without error and fail only in
// check(). The close is needed after a failed open too, and accepts null.
std::string StoreFiles::checkFile(const std::string& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string problem = rc == SQLITE_OK ? check(db) : errorOf(db, rc);
    sqlite3_close(db);
    return problem;
}

// The log gets the new database name plus "-wal", the pairing by which SQLite finds it, so it
// stays attached to the moved copy.
std::string StoreFiles::moveAside(std::string& error) const
{
    std::string aside = dated(m_Folder);
    std::error_code ec;
    // The log first: a log left beside a fresh database would be replayed into it.
    if (fs::exists(m_Database + "-wal", ec) && !renameFile(m_Database + "-wal", aside + "-wal", error)) {
        return {};
    }
    // The -shm file is only an index that SQLite rebuilds from the log, so it is not worth
    // keeping.
    fs::remove(m_Database + "-shm", ec);
    if (!renameFile(m_Database, aside, error)) {
        return {};
    }
    syncPath(m_Folder, true);
    return aside;
}

bool StoreFiles::restoreBackup(std::string& error) const
{
    const std::string partial = m_Database + Partial;
    std::error_code ec;
    fs::copy_file(m_Backup, partial, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy the backup " + m_Backup + ": " + ec.message();
        return false;
    }
    // The content must reach the disk before the rename, or a power cut could leave the final name
    // on an incomplete file.
    syncPath(partial, false);
    // The former database's log and index must be gone before the copy takes its name, or SQLite
    // could apply them to the wrong content.
    fs::remove(m_Database + "-wal", ec);
    fs::remove(m_Database + "-shm", ec);
    if (!renameFile(partial, m_Database, error)) {
        return false;
    }
    syncPath(m_Folder, true);
    return true;
}

bool StoreFiles::writeBackup(sqlite3* db, std::string& error) const
{
    const std::string partial = m_Backup + Partial;
    std::error_code ec;
    // A leftover partial file would be opened as an existing database instead of a new one.
    fs::remove(partial, ec);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        if (backup != nullptr) {
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
        } else {
            // sqlite3_backup_init() reports its failure on the destination handle.
            rc = sqlite3_errcode(copy);
        }
    }
    // One self-contained file, whatever the journal mode of the original.
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    // The message belongs to the handle, so it is read before the close below.
    if (rc != SQLITE_OK) {
        error = "cannot write the backup " + m_Backup + ": " + errorOf(copy, rc);
    }
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        fs::remove(partial, ec);
        return false;
    }
    syncPath(partial, false);
    if (!renameFile(partial, m_Backup, error)) {
        return false;
    }
    syncPath(m_Folder, true);
    return true;
}

void StoreFiles::removeLeftovers() const
{
    std::error_code ec;
    fs::remove(m_Database + Partial, ec);
    fs::remove(m_Backup + Partial, ec);
    fs::remove(m_Backup + Partial + "-journal", ec);
}

} // namespace engine
