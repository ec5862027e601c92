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

    // What a check found. Damage and a foreign shape are facts about the
    // file; a full disk, a lock or an I/O error only say that it cannot be
    // read now, and must never send a file aside.
    struct Verdict {
        enum class Kind { Usable, Unusable, Unavailable };
        Kind kind = Kind::Usable;
        std::string reason;
        bool usable() const { return kind == Kind::Usable; }
        bool unavailable() const { return kind == Kind::Unavailable; }
    };
    // Whether an open database can be the store: undamaged (SQLite's
    // integrity_check, which also sees the index damage that quick_check
    // lets through), and of this game's shape: the table kv with its three
    // columns and its key index, and nothing else (no other table, index,
    // view or trigger).
    static Verdict check(sqlite3* db);
    // The same for a file. A live store is opened read-write, since reading
    // one in WAL mode may have to replay its log; a backup read-only.
    enum class Access { ReadOnly, ReadWrite };
    static Verdict checkFile(const std::string& path, Access access);
    // Damage and an unknown shape come from the file; anything else (a lock,
    // a full disk, an I/O error, memory) from the moment.
    static Verdict::Kind kindOf(int sqliteCode);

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
