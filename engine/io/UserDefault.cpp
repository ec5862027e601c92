#include "engine/io/UserDefault.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

namespace engine {

namespace {

enum Kind { KindBool = 0, KindInteger = 1, KindFloat = 2 };

constexpr const char* FileName = "UserDefault.sqlite";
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
constexpr const char* Setup =
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";

int toInt(const auto& stored, int defaultValue)
{
    if (const float* f = std::get_if<float>(&stored)) {
        if (std::isnan(*f)) {
            return defaultValue;
        }
        // Clamped because converting an out-of-range float to int is undefined.
        if (*f >= static_cast<float>(INT_MAX)) {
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

UserDefault& UserDefault::getInstance()
{
    static UserDefault instance;
    return instance;
}

UserDefault::~UserDefault()
{
    close();
}

bool UserDefault::openFolder(const std::string& folder)
{
    close();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (std::filesystem::path(folder) / FileName).string();
    if (ec) {
        logAt(LogLevel::Error, "UserDefault: cannot create the folder of [%s]: %s", path.c_str(), ec.message().c_str());
        openInMemory();
        return false;
    }
    if (!openDatabase(path.c_str())) {
        openInMemory();
        return false;
    }
    loadAll();
    return true;
}

void UserDefault::openInMemory()
{
    close();
    openDatabase(MemoryPath);
}

bool UserDefault::openDatabase(const char* path)
{
    m_FilePath = path;
    if (sqlite3_open_v2(path, &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(m_Db, BusyTimeoutMs) != SQLITE_OK ||
        sqlite3_exec(m_Db, m_Journal == Journal::Wal ? WalMode : RollbackMode, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(m_Db, Setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("cannot open");
        sqlite3_close(m_Db); // a failed open still hands back a handle
        m_Db = nullptr;
        m_FilePath.clear();
        return false;
    }
    return true;
}

void UserDefault::close()
{
    flush();
    sqlite3_close(m_Db);
    m_Db = nullptr;
    m_FilePath.clear();
    m_Values.clear();
    m_Pending.clear();
}

void UserDefault::loadAll()
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, "SELECT key, kind, value FROM kv", -1, &stmt, nullptr) != SQLITE_OK) {
        logError("cannot read");
        return;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (text == nullptr) {
            continue;
        }
        const std::string key(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        switch (sqlite3_column_int(stmt, 1)) {
        case KindBool:
            m_Values[key] = sqlite3_column_int64(stmt, 2) != 0;
            break;
        case KindInteger: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            m_Values[key] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
            break;
        }
        case KindFloat:
            // SQLite stores a NaN as NULL.
            m_Values[key] = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                                ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(stmt, 2));
            break;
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
}

void UserDefault::flush()
{
    if (m_Db == nullptr || m_Pending.empty()) {
        return;
    }
    if (sqlite3_exec(m_Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("cannot flush");
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(m_Db, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", -1, &stmt,
                                 nullptr) == SQLITE_OK;
    for (auto it = m_Pending.begin(); ok && it != m_Pending.end(); ++it) {
        const auto& [key, value] = *it;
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
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (ok && sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_Pending.clear();
        if (m_FlushObserver && m_FilePath != MemoryPath) {
            m_FlushObserver();
        }
        return;
    }
    // Keep the pending values so that the next flush tries them again.
    logError("cannot flush");
    sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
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
    return static_cast<float>(toInt(it->second, 0));
}

namespace {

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
