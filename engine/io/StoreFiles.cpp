/*
 * Checks, sets aside, restores and backs up the SQLite database of a key/value store. A check runs
 * its queries through eachRow() and turns their result codes into a Verdict by way of failed() and
 * kindOf(), which keeps passing trouble apart from damage. Restoring and backing up both build a
 * .partial file, sync it, rename it over the real name and then sync the folder. The only state is
 * the three paths set by the constructor, and a database handle passed in stays open for its
 * caller.
 */
#include "engine/io/StoreFiles.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* DatabaseName = "UserDefault.sqlite";
constexpr const char* BackupName = "UserDefault.backup.sqlite";
constexpr const char* Partial = ".partial";

// A rename is only durable once the folder itself is synced.
void syncPath(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    // Best effort: a path that cannot be opened is left unsynced and the caller is not told.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Replaces an existing target, which restoreBackup() and writeBackup() rely on. `error` is written
// only on failure.
bool renameFile(const std::string& from, const std::string& to, std::string& error)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        error = "cannot move " + from + " to " + to + ": " + ec.message();
        return false;
    }
    return true;
}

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
    // A name is taken if either the database or its log exists, so a log moved aside earlier is
    // not overwritten. A second store set aside within the same second gets the stamp plus -2, a
    // third -3.
    for (int n = 2; fs::exists(path, ec) || fs::exists(path + "-wal", ec); ++n) {
        path = base + "-" + std::to_string(n) + ".sqlite";
    }
    return path;
}

std::string errorOf(sqlite3* db, int rc)
{
    return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

} // namespace

StoreFiles::StoreFiles(const std::string& folder)
    : m_Folder(folder), m_Database(folder + "/" + DatabaseName), m_Backup(folder + "/" + BackupName)
{
}

StoreFiles::Verdict::Kind StoreFiles::kindOf(int sqliteCode)
{
    // The low byte is the primary code: SQLITE_IOERR_SHORT_READ is 522, and 522 & 0xff gives 10,
    // SQLITE_IOERR, hence Unavailable. Codes not listed, SQLITE_CORRUPT and SQLITE_NOTADB among
    // them, end up as Unusable.
    switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Verdict::Kind::Usable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_PERM:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
        return Verdict::Kind::Unavailable;
    default:
        return Verdict::Kind::Unusable;
    }
}

namespace {

StoreFiles::Verdict failed(sqlite3* db, int rc)
{
    // The extended code tells a short read or a failed lock from damage.
    const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    // Falls back on rc when the handle has no error recorded.
    return {StoreFiles::kindOf(code != SQLITE_OK ? code : rc), errorOf(db, rc)};
}

StoreFiles::Verdict foreign(const std::string& what)
{
    return {StoreFiles::Verdict::Kind::Unusable, "not a save of this game: " + what};
}

// Runs sql and hands each row to onRow; SQLITE_DONE when every row was read.
template <typename OnRow> int eachRow(sqlite3* db, const char* sql, OnRow onRow)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            onRow(stmt);
        }
    }
    // Also reached when the prepare failed, where stmt is null and this does nothing. The error of
    // a failed step stays on db, so failed() can still read it afterwards.
    sqlite3_finalize(stmt);
    return rc;
}

std::string textOf(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // SQLite owns the text only until the next step, so it is copied here; a NULL column becomes
    // an empty string.
    return text != nullptr ? text : "";
}

} // namespace

StoreFiles::Verdict StoreFiles::check(sqlite3* db)
{
    std::string verdict;
    int rc = eachRow(db, "PRAGMA integrity_check", [&verdict](sqlite3_stmt* stmt) {
        // A sound database gives the single row "ok", a damaged one a row per problem; the first
        // is enough for the reason.
        if (verdict.empty()) {
            verdict = textOf(stmt, 0);
        }
    });
    if (rc != SQLITE_DONE) {
        return failed(db, rc);
    }
    if (verdict != "ok") {
        return {Verdict::Kind::Unusable, "damaged: " + verdict};
    }

    // The key index comes with kv's primary key; anything else in the file
    // (a trigger above all, which could rewrite every save) is not ours.
    std::string stranger;
    bool hasKv = false;
    rc = eachRow(db, "SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* stmt) {
        const std::string type = textOf(stmt, 0);
        const std::string name = textOf(stmt, 1);
        if (type == "table" && name == "kv") {
            hasKv = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_kv_1") && stranger.empty()) {
            // Only the first stranger is reported; an extra index named x reads "it holds an index
            // x".
            stranger = "it holds a" + std::string(type == "index" ? "n " : " ") + type + " " + name;
        }
    });
    if (rc != SQLITE_DONE) {
        return failed(db, rc);
    }
    if (!stranger.empty()) {
        return foreign(stranger);
    }
    if (!hasKv) {
        return {}; // a fresh store
    }
    std::set<std::string> columns;
    rc = eachRow(db, "PRAGMA table_info(kv)", [&columns](sqlite3_stmt* stmt) { columns.emplace(textOf(stmt, 1)); });
    if (rc != SQLITE_DONE) {
        return failed(db, rc);
    }
    // Compared as sets, so the order of the columns in the table does not matter, but a missing or
    // additional one does.
    if (columns != std::set<std::string>{"key", "kind", "value"}) {
        std::string list;
        for (const std::string& column : columns) {
            list += (list.empty() ? "" : ", ") + column;
        }
        return foreign("its table kv has the columns " + list);
    }
    return {};
}

StoreFiles::Verdict StoreFiles::checkFile(const std::string& path, Access access)
{
    sqlite3* db = nullptr;
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Neither flag set includes SQLITE_OPEN_CREATE, so a missing file gives SQLITE_CANTOPEN and
    // thus Unavailable, instead of an empty database that would pass as a fresh store.
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Verdict verdict = rc == SQLITE_OK ? check(db) : failed(db, rc);
    // Needed after a failed open too, since SQLite usually hands back a handle even then. The
    // verdict already holds its own copy of the message.
    sqlite3_close(db);
    return verdict;
}

std::string StoreFiles::moveAside(std::string& error) const
{
    std::string aside = dated(m_Folder);
    std::error_code ec;
    // The log first: a log left beside a fresh database would be replayed into it.
    if (fs::exists(m_Database + "-wal", ec) && !renameFile(m_Database + "-wal", aside + "-wal", error)) {
        return {};
    }
    // The shared-memory file is only an index of the log, which SQLite rebuilds, so it is dropped
    // rather than kept.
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
    // The slow copy goes to a side name, so a failure here leaves the database and its log
    // untouched. A partial file from an earlier attempt is overwritten.
    fs::copy_file(m_Backup, partial, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy the backup " + m_Backup + ": " + ec.message();
        return false;
    }
    syncPath(partial, false);
    // These belong to the database being replaced; its log must be gone before the restored copy
    // takes the name.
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
    // SQLite would open a leftover partial file as an existing database, so the copy starts from
    // none.
    fs::remove(partial, ec);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // A failed init records its error on the destination, which is why copy is asked below and
        // not db.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        if (backup != nullptr) {
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    // One self-contained file, whatever the journal mode of the original.
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // The message is read before copy is closed, as it lives in that handle.
        error = "cannot write the backup " + m_Backup + ": " + errorOf(copy, rc);
    }
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        fs::remove(partial, ec);
        return false;
    }
    syncPath(partial, false);
    // The previous backup stays in place up to this rename, so the failures above cost only the
    // partial file.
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
    // SQLite itself writes the partial backup and may leave a rollback journal beside it, while
    // the partial restore is a plain file copy without one. Files that do not exist are no error
    // here.
    fs::remove(m_Backup + Partial + "-journal", ec);
}

} // namespace engine
