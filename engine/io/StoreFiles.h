#pragma once

#include <string>

struct sqlite3;

namespace engine {

// The files of the key/value store in its folder: the database, its backup,
// and the dated names a damaged database is moved aside to. Every change of
// a file the store reads is a rename, so a process killed at any moment
// leaves either the old file or the new one under each name. Nothing here
// deletes a database. A value type; the folder must exist.
class StoreFiles {
public:
    explicit StoreFiles(const std::string& folder);

    const std::string& folder() const { return m_Folder; }
    const std::string& database() const { return m_Database; }
    const std::string& backup() const { return m_Backup; }

    // Why an open database cannot be the store: damaged (SQLite's
    // quick_check), or of another shape (tables other than kv, or kv with
    // other columns). Empty when it can.
    static std::string check(sqlite3* db);
    // The same for a file, opened read-only; also fails when it cannot be opened.
    static std::string checkFile(const std::string& path);

    // Moves the database and its write-ahead log to
    // "UserDefault.damaged-<date>-<time>.sqlite"; returns that path, or
    // empty with the reason in `error`.
    std::string moveAside(std::string& error) const;
    // Puts a copy of the backup in the database's place.
    bool restoreBackup(std::string& error) const;
    // Copies db into the backup file with SQLite's backup API.
    bool writeBackup(sqlite3* db, std::string& error) const;
    // Removes what a killed restore or backup left behind.
    void removeLeftovers() const;

private:
    std::string m_Folder;
    std::string m_Database;
    std::string m_Backup;
};

} // namespace engine
