/*
 * Keeps typed key/value settings in memory and makes them durable in one SQLite table. Setters
 * change m_Values, which the getters read, and record the same change in m_Pending, which flush()
 * writes in a single transaction. Opening a folder takes its lock, checks the file, restores the
 * backup if needed, loads the rows and then takes a new backup. m_State records how that went and
 * decides whether a later flush writes, tries to open the file again or reaches only a memory
 * database. close() has to run before another store is opened, because it flushes, releases the
 * lock and resets the shared state.
 */
#include "engine/io/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/io/StoreFiles.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {

namespace {

// These numbers are stored in the kind column, so changing one would make rows in existing saves
// load as another type or be ignored.
enum Kind { KindBool = 0, KindInteger = 1, KindFloat = 2 };

// flush() also compares m_FilePath with this name, so commits to memory do not reach the flush
// observer.
constexpr const char* MemoryPath = ":memory:";
// Only this process writes the file; a short wait covers a second instance
// of the game without freezing a frame for long.
constexpr int BusyTimeoutMs = 250;

// WAL keeps the last committed state intact whatever moment the process dies
// at, and synchronous=FULL fsyncs the log at every commit, so a flush that
// returned also survives a power cut. Flushes follow player actions, not
// frames, so the one fsync each costs nothing a player notices. A rollback
// journal gives the same all-or-nothing commit where WAL cannot work.
constexpr const char* WalMode = "PRAGMA journal_mode=WAL;";
constexpr const char* RollbackMode = "PRAGMA journal_mode=DELETE;";
// The value column has no declared type, so it takes integers and reals as they are bound, and
// NULL for a NaN. A bool is bound as an integer, so only kind tells it from an int.
constexpr const char* Setup =
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";

// Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. The default is used only for a
// NaN.
int toInt(const auto& stored, int defaultValue)
{
    if (const float* f = std::get_if<float>(&stored)) {
        if (std::isnan(*f)) {
            return defaultValue;
        }
        // Clamped because converting an out-of-range float to int is undefined.
        if (*f >= static_cast<float>(INT_MAX)) {
            // As a float INT_MAX rounds up to 2147483648, one more than an int can hold, so a
            // value equal to the limit has to be caught here too.
            return INT_MAX;
        }
        if (*f <= static_cast<float>(INT_MIN)) {
            return INT_MIN;
        }
        return static_cast<int>(*f);
    }
    if (const bool* b = std::get_if<bool>(&stored)) {
        return *b ? 1 : 0;
    }
    return std::get<int>(stored);
}

} // namespace

// Built on the first call and destroyed at exit, where the destructor's close() makes the last
// flush.
UserDefault& UserDefault::getInstance()
{
    static UserDefault instance;
    return instance;
}

UserDefault::~UserDefault()
{
    // At exit, after main: a failure to allocate while retrying a store that
    // waits for its file cannot be reported to anyone any more.
    try {
        close();
    } catch (...) {
    }
}

// The order matters: the old store is flushed and closed under its own folder name, the new folder
// must exist before it can be locked, and the database file is touched only after the lock result
// is known.
bool UserDefault::openFolder(const std::string& folder)
{
    close();
    // Set after close(), which clears it; later notices and retries rely on it.
    m_Folder = folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        unsaved("cannot create the save folder: " + ec.message());
        return false;
    }
    switch (m_Lock.acquire(folder)) {
    case FolderLock::Result::Busy:
        // m_Db stays null here, so setters change memory only and flush() returns early.
        m_State = State::Busy;
        logAt(LogLevel::Warning, "UserDefault: the save folder [%s] is in use by another program", folder.c_str());
        return false;
    case FolderLock::Result::Unavailable:
        // Saving still works; only a second copy of the game would go unnoticed.
        logAt(LogLevel::Error,
              "UserDefault: the save folder [%s] cannot be locked (%s): a second copy of the game on it would not "
              "be noticed",
              folder.c_str(), m_Lock.lastError().c_str());
        break;
    case FolderLock::Result::Acquired:
        break;
    }
    const std::string database = StoreFiles(folder).database();
    // The folder must be writable as well as the file, because SQLite creates its log or journal
    // beside the database. A missing database is no obstacle, as it will be created.
    if (::access(folder.c_str(), W_OK) != 0 ||
        (std::filesystem::exists(database, ec) && ::access(database.c_str(), W_OK) != 0)) {
        // The || stops at the access call that failed, so errno still holds its reason.
        openReadOnly(folder, std::strerror(errno));
        return false;
    }
    return openChecked(folder);
}

// Returns true only once the store is loaded and in State::Opened. With mayWait false, as
// retryOpen() calls it, a passing failure returns false without a notice and leaves the state
// alone.
bool UserDefault::openChecked(const std::string& folder, bool mayWait)
{
    using Access = StoreFiles::Access;
    const StoreFiles files(folder);
    files.removeLeftovers();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(files.database(), ec)) {
        // Only a kill between moving a damaged file aside and restoring the
        // backup leaves a backup without its database.
        std::string error;
        // Without a usable backup, as on a first start, control falls through and openDatabase()
        // creates an empty store.
        if (fs::exists(files.backup(), ec) && StoreFiles::checkFile(files.backup(), Access::ReadOnly).usable()) {
            if (!files.restoreBackup(error)) {
                // A new save here would be backed up over the good backup.
                return mayWait && waitForStore(folder, error, files.backup());
            }
            notify("The saved progress in " + folder +
                   " was missing; the backup taken at the last start was restored.");
        }
    } else if (const StoreFiles::Verdict verdict = StoreFiles::checkFile(files.database(), Access::ReadWrite);
               verdict.unavailable()) {
        // An unavailable file has not been found damaged, so it must stay in place and not be
        // moved aside.
        return mayWait && waitForStore(folder, verdict.reason, files.database());
    } else if (!verdict.usable()) {
        const std::string& problem = verdict.reason;
        std::string error;
        // Moved before the backup is restored, since the backup takes the same path. An empty
        // result means the move failed.
        const std::string aside = files.moveAside(error);
        if (aside.empty()) {
            unsaved("the saved progress cannot be used (" + problem + ") nor moved aside (" + error + ")");
            return false;
        }
        std::string outcome = " A new save was started.";
        // There are three outcomes: the backup is restored, it is good but cannot be restored now,
        // or it is unusable and a new save begins.
        if (fs::exists(files.backup(), ec)) {
            const StoreFiles::Verdict backup = StoreFiles::checkFile(files.backup(), Access::ReadOnly);
            if (backup.usable() && files.restoreBackup(error)) {
                outcome = " The backup taken at the last start was restored.";
            } else if (backup.usable()) {
                // This notice is sent here because the return below skips the common one further
                // down.
                notify("The saved progress in " + folder + " could not be used (" + problem + "). It was moved to " +
                       aside + ".");
                // Waits on the backup's values without creating a new save. At the next retry the
                // database is missing, so the first branch above tries the restore again.
                return mayWait && waitForStore(folder, error, files.backup());
            } else {
                outcome = " The backup could not be used either (" + backup.reason + "); a new save was started.";
            }
        }
        notify("The saved progress in " + folder + " could not be used (" + problem + "). It was moved to " + aside +
               "." + outcome);
    }
    if (!openDatabase(files.database().c_str()) || !loadAll()) {
        // A failed openDatabase() has closed its handle and left the error in m_OpenCode and
        // m_OpenError. A failed loadAll() leaves the handle open, so the error is read from it.
        const int code = m_Db != nullptr ? sqlite3_extended_errcode(m_Db) : m_OpenCode;
        // Copied into a string because waitForStore() and unsaved() close the handle that owns the
        // message.
        const std::string why = m_Db != nullptr ? std::string(sqlite3_errmsg(m_Db)) : m_OpenError;
        // retryOpen() cleans up after this return.
        if (!mayWait) {
            return false;
        }
        // Waiting needs both a failure that can pass and a file to read the values from; otherwise
        // the session goes on in memory.
        if (StoreFiles::kindOf(code) == StoreFiles::Verdict::Kind::Unavailable && fs::exists(files.database(), ec)) {
            return waitForStore(folder, why, files.database());
        }
        unsaved(why);
        return false;
    }
    std::string error;
    // Taken only after every row has loaded, so a store that cannot be read does not replace the
    // last good backup. A failure is only logged, because the store itself works.
    if (!files.writeBackup(m_Db, error)) {
        logAt(LogLevel::Warning, "UserDefault: %s", error.c_str());
    }
    m_State = State::Opened;
    return true;
}

// Returns false on both paths, so openChecked() can pass the result straight on. When the values
// load, m_Db stays null and each flush with pending values goes through retryOpen().
bool UserDefault::waitForStore(const std::string& folder, const std::string& reason, const std::string& source)
{
    sqlite3_close(m_Db);
    m_Db = nullptr;
    m_Values.clear();
    if (!loadCopy(source)) {
        // Values made from nothing must never overwrite the file later.
        m_Values.clear();
        // State::InMemory, unlike Waiting, keeps flush() from opening the file again.
        openDatabase(MemoryPath);
        m_State = State::InMemory;
        m_ToldUnsaved = true;
        notify("The saved progress in " + folder + " cannot be opened now (" + reason +
               "). It was left where it is, but could not be read either: this session's progress will not be kept.");
        return false;
    }
    // Lets close() name a cause even if no write was ever attempted.
    m_LastFlushError = reason;
    m_State = State::Waiting;
    // loadCopy() left the path of its scratch copy here, and that copy has been deleted.
    m_FilePath.clear();
    notify("The saved progress in " + folder + " cannot be opened now (" + reason +
           "). It was left where it is and loaded; saving will be tried again at every save.");
    return false;
}

// Called by flush() while the store is waiting and values are pending. On success m_Pending is
// still full, and the same flush goes on to write it.
bool UserDefault::retryOpen()
{
    // What this session changed goes over what the file holds by then.
    const auto values = m_Values;
    // The call may load rows over m_Values before it fails, which is why a copy was taken first.
    if (!openChecked(m_Folder, false)) {
        // If the state has changed, unsaved() ran and m_Db is its memory database, which must stay
        // open.
        if (m_State == State::Waiting) {
            sqlite3_close(m_Db);
            m_Db = nullptr;
            m_FilePath.clear();
        }
        m_Values = values;
        return false;
    }
    // If the file now holds 12 for a key and this session set it to 15, 15 wins; a key not set in
    // this session takes the file's value.
    for (const auto& [key, value] : m_Pending) {
        m_Values[key] = value;
    }
    logAt(LogLevel::Info, "UserDefault: [%s] can be opened again", m_FilePath.c_str());
    return true;
}

// Needs m_Db to be null on entry and leaves it null. After a failure m_Values may hold part of the
// rows, so callers clear it.
bool UserDefault::loadCopy(const std::string& database)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string scratch = (fs::temp_directory_path(ec) / "kestomar-save-XXXXXX").string();
    bool loaded = false;
    // mkdtemp replaces the XXXXXX inside scratch, so the string then names the folder really
    // created.
    if (fs::exists(database, ec) && ::mkdtemp(scratch.data()) != nullptr) {
        const std::string copy = scratch + "/" + fs::path(database).filename().string();
        fs::copy_file(database, copy, ec);
        // The log can hold commits that are not yet in the main file, and SQLite finds it by name,
        // so the copy needs the same suffix.
        if (!ec && fs::exists(database + "-wal", ec)) {
            fs::copy_file(database + "-wal", copy + "-wal", ec);
        }
        // The conditions run in order and stop at the first failure, so rows are loaded only from
        // a copy that was fully made and passed the check.
        loaded = !ec && StoreFiles::checkFile(copy, StoreFiles::Access::ReadWrite).usable() &&
                 openDatabase(copy.c_str()) && loadAll();
        // Closed before the folder that holds its file is removed.
        sqlite3_close(m_Db);
        m_Db = nullptr;
        fs::remove_all(scratch, ec);
    }
    return loaded;
}

// Tries a copy of the database first and then the backup. Whatever was loaded stays in m_Values
// for the getters.
void UserDefault::openReadOnly(const std::string& folder, const std::string& reason)
{
    const StoreFiles files(folder);
    // Reading a store in WAL mode writes beside it, so a copy is read instead.
    bool loaded = loadCopy(files.database());
    if (!loaded && StoreFiles::checkFile(files.backup(), StoreFiles::Access::ReadOnly).usable()) {
        // Rows from a half-read copy must not mix with those of the backup.
        m_Values.clear();
        loaded = openDatabase(files.backup().c_str(), true) && loadAll();
        sqlite3_close(m_Db);
        m_Db = nullptr;
    }
    if (!loaded) {
        m_Values.clear();
    }
    // Flushes now commit to memory, so m_Pending empties as usual although nothing reaches the
    // folder.
    openDatabase(MemoryPath);
    m_State = State::ReadOnly;
    m_ToldUnsaved = true;
    notify("The save folder " + folder + " cannot be written (" + reason + "): " +
           (loaded ? "your progress was loaded, but new progress will not be kept."
                   : "no saved progress could be read, and new progress will not be kept."));
}

// The last resort when no file can be used: values are dropped and a memory database takes over.
// During a retry, retryOpen() puts the session's values back afterwards.
void UserDefault::unsaved(const std::string& reason)
{
    sqlite3_close(m_Db);
    m_Db = nullptr;
    m_Values.clear();
    openDatabase(MemoryPath);
    m_State = State::InMemory;
    m_ToldUnsaved = true;
    notify("progress cannot be saved: " + reason + " (save folder " + m_Folder +
           "); this session's progress will not be kept.");
}

void UserDefault::openInMemory()
{
    close();
    openDatabase(MemoryPath);
    m_State = State::InMemory;
}

void UserDefault::openWithoutFolder(const std::string& reason)
{
    openInMemory();
    // Set after openInMemory(), whose close() resets it. It keeps a failed flush from telling the
    // player the same thing again.
    m_ToldUnsaved = true;
    notify("progress cannot be saved: " + reason + "; this session's progress will not be kept.");
}

// The previous handle must already be closed, because m_Db is overwritten. Success leaves m_Db and
// m_FilePath set; failure clears both and keeps the error in m_OpenError and m_OpenCode.
bool UserDefault::openDatabase(const char* path, bool readOnly)
{
    // Set before opening so that logError() can name the file if a step fails.
    m_FilePath = path;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const char* setup = readOnly ? "" : Setup;
    const char* journal = readOnly ? "" : m_Journal == Journal::Wal ? WalMode : RollbackMode;
    // The timeout comes before the first statement, so switching the journal and creating the
    // table also wait for a lock. The chain stops at the first failure, whose error is then read
    // below.
    if (sqlite3_open_v2(path, &m_Db, flags, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(m_Db, BusyTimeoutMs) != SQLITE_OK ||
        sqlite3_exec(m_Db, journal, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_Db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("cannot open");
        m_OpenError = m_Db != nullptr ? sqlite3_errmsg(m_Db) : "out of memory";
        m_OpenCode = m_Db != nullptr ? sqlite3_extended_errcode(m_Db) : SQLITE_NOMEM;
        sqlite3_close(m_Db); // a failed open still hands back a handle
        m_Db = nullptr;
        m_FilePath.clear();
        return false;
    }
    return true;
}

// Harmless when nothing is open. The notice handler, queued notices, journal choice and flush
// observer outlive the store.
void UserDefault::close()
{
    // For a waiting store this is also the final attempt to open the file.
    flush();
    if (!m_Pending.empty() && (m_State == State::Opened || m_State == State::Waiting) && !m_ToldUnsaved) {
        // The last chance has gone: whatever the reason, the player must know.
        notify("progress cannot be saved: " + m_LastFlushError + " (save folder " + m_Folder + ")");
    }
    sqlite3_close(m_Db);
    m_Db = nullptr;
    // Released after the database is closed, so no other program gets the folder while this one
    // still has the file open.
    m_Lock.release();
    m_FilePath.clear();
    m_Folder.clear();
    m_LastFlushError.clear();
    m_State = State::Closed;
    m_FailedFlushes = 0;
    m_ToldUnsaved = false;
    m_Values.clear();
    m_Pending.clear();
}

void UserDefault::setNoticeHandler(NoticeHandler handler)
{
    m_NoticeHandler = std::move(handler);
    if (!m_NoticeHandler) {
        return;
    }
    // The queue is emptied before the calls, so a notice raised from inside the handler does not
    // alter the list being walked.
    std::vector<std::string> queued;
    queued.swap(m_Notices);
    for (const std::string& message : queued) {
        m_NoticeHandler(message);
    }
}

void UserDefault::notify(const std::string& message)
{
    logAt(LogLevel::Error, "UserDefault: %s", message.c_str());
    if (m_NoticeHandler) {
        m_NoticeHandler(message);
    } else {
        m_Notices.push_back(message);
    }
}

// Adds to m_Values without clearing it, so a caller wanting only the file's rows must empty it
// first.
bool UserDefault::loadAll()
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, "SELECT key, kind, value FROM kv", -1, &stmt, nullptr) != SQLITE_OK) {
        logError("cannot read");
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (text == nullptr) {
            continue;
        }
        // The byte count is asked for after the text, so it is the UTF-8 length and a key with an
        // embedded zero stays whole.
        const std::string key(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        switch (sqlite3_column_int(stmt, 1)) {
        case KindBool:
            m_Values[key] = sqlite3_column_int64(stmt, 2) != 0;
            break;
        case KindInteger: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            // SQLite integers have 64 bits, so a stored 3000000000 loads as 2147483647.
            m_Values[key] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
            break;
        }
        case KindFloat:
            // SQLite stores a NaN as NULL.
            m_Values[key] = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                                ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(stmt, 2));
            break;
        // The row stays in the file, since a flush writes only pending keys.
        default:
            logAt(LogLevel::Warning, "UserDefault: [%s] key %s has unknown kind %d, ignored", m_FilePath.c_str(),
                  key.c_str(), sqlite3_column_int(stmt, 1));
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        logError("cannot read");
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Writes all pending values or none. m_Pending is emptied only after COMMIT succeeds, so after any
// failure the next flush has them all again.
void UserDefault::flush()
{
    if (m_State == State::Waiting && !m_Pending.empty() && !retryOpen()) {
        return;
    }
    if (m_Db == nullptr || m_Pending.empty()) {
        return;
    }
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows up before any
    // row is written and there is nothing to roll back.
    if (sqlite3_exec(m_Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        flushFailed(false);
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(m_Db, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", -1, &stmt,
                                 nullptr) == SQLITE_OK;
    for (auto it = m_Pending.begin(); ok && it != m_Pending.end(); ++it) {
        const auto& [key, value] = *it;
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so m_Pending must not
        // change until the statement is finalized.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const bool* b = std::get_if<bool>(&value)) {
            sqlite3_bind_int(stmt, 2, KindBool);
            sqlite3_bind_int(stmt, 3, *b ? 1 : 0);
        } else if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(stmt, 2, KindInteger);
            sqlite3_bind_int(stmt, 3, *i);
        } else {
            sqlite3_bind_int(stmt, 2, KindFloat);
            sqlite3_bind_double(stmt, 3, static_cast<double>(std::get<float>(value)));
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // A statement that has been stepped must be reset before new values can be bound.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (ok && sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_Pending.clear();
        if (m_FailedFlushes > 0) {
            logAt(LogLevel::Info, "UserDefault: [%s] saved again after %d failed flushes", m_FilePath.c_str(),
                  m_FailedFlushes);
        }
        m_FailedFlushes = 0;
        if (m_FlushObserver && m_FilePath != MemoryPath) {
            m_FlushObserver();
        }
        return;
    }
    flushFailed(true);
}

// inTransaction tells whether BEGIN succeeded and a rollback is due.
void UserDefault::flushFailed(bool inTransaction)
{
    // Message and code are read before ROLLBACK, which would replace them.
    m_LastFlushError = sqlite3_errmsg(m_Db);
    // The low byte is the primary code: the extended code 267 becomes 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(m_Db) & 0xff;
    logError("cannot flush");
    if (inTransaction) {
        // A transaction left open would make the next BEGIN fail.
        sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // The check at open does not see every damage: what SQLite finds while
    // writing goes the way a damaged file found at open goes.
    if ((code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && m_State == State::Opened && !m_Replacing) {
        replaceDamagedStore(m_LastFlushError);
        return;
    }
    // The pending values stay for the next flush. A second failure in a row
    // is no passing lock any more: the player hears of it, once.
    if (++m_FailedFlushes >= 2 && !m_ToldUnsaved) {
        // The first failure is only logged, the second is told, and later ones stay quiet until
        // close() resets the flag.
        m_ToldUnsaved = true;
        notify("progress cannot be saved: " + m_LastFlushError + " (save folder " + m_Folder + ")");
    }
}

void UserDefault::replaceDamagedStore(const std::string& reason)
{
    sqlite3_close(m_Db);
    m_Db = nullptr;
    const StoreFiles files(m_Folder);
    std::string error;
    const std::string aside = files.moveAside(error);
    if (aside.empty() || !openDatabase(files.database().c_str())) {
        // Unlike unsaved(), this keeps m_Values, so the session goes on with all its progress.
        openDatabase(MemoryPath);
        m_State = State::InMemory;
        m_ToldUnsaved = true;
        notify("progress cannot be saved: the saved progress is damaged (" + reason + ") and " +
               (aside.empty() ? "cannot be moved aside (" + error + ")"
                              : "no new save can be made (" + m_OpenError + ")") +
               " (save folder " + m_Folder + ")");
        return;
    }
    // Everything the player has goes into the new file, not only what was pending.
    m_Pending = m_Values;
    notify("The saved progress in " + m_Folder + " was found damaged while saving (" + reason + "). It was moved to " +
           aside + "; your progress was written to a new save.");
    // Stops a corruption error in this nested flush from starting another replacement.
    m_Replacing = true;
    flush();
    m_Replacing = false;
}

void UserDefault::logError(const char* what) const
{
    const char* message = m_Db != nullptr ? sqlite3_errmsg(m_Db) : "out of memory";
    logAt(LogLevel::Error, "UserDefault: %s [%s]: %s", what, m_FilePath.c_str(), message);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const
{
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) {
        return defaultValue;
    }
    // A float is tested directly because toInt() would cut 0.5 to 0 and return false.
    if (const float* f = std::get_if<float>(&it->second)) {
        return *f != 0.0f;
    }
    return toInt(it->second, 0) != 0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const
{
    const auto it = m_Values.find(key);
    return it == m_Values.end() ? defaultValue : toInt(it->second, defaultValue);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const
{
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) {
        return defaultValue;
    }
    if (const float* f = std::get_if<float>(&it->second)) {
        return *f;
    }
    // Integers beyond 16777216 may round: 16777217 is returned as 16777216.
    return static_cast<float>(toInt(it->second, 0));
}

namespace {

// The comparison includes the type, so replacing true with the integer 1 counts as a change. A NaN
// never equals itself and is written again each time. Several changes to one key between flushes
// leave a single pending row with the last value.
template <typename Map, typename T> void storeValue(Map& values, Map& pending, const std::string& key, T value)
{
    const auto it = values.find(key);
    if (it != values.end() && it->second == typename Map::mapped_type(value)) {
        return; // unchanged: nothing to write
    }
    values[key] = value;
    pending[key] = value;
}

} // namespace

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    storeValue(m_Values, m_Pending, key, value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    storeValue(m_Values, m_Pending, key, value);
}

void UserDefault::setFloatForKey(const std::string& key, float value)
{
    storeValue(m_Values, m_Pending, key, value);
}

} // namespace engine
