#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

// The persistent key/value store. Setters change memory at once; flush()
// writes every pending value in one SQLite transaction, so a crash leaves
// either the previous flush or this one on disk, never a mix.
// One instance per process, opened on a file in a folder or in memory.
// close() and the destructor flush what is pending. Main thread only: other
// threads hand their writes to the scheduler's main-thread queue.
class UserDefault {
public:
    // How a commit reaches the file. WAL needs shared memory beside the file;
    // a rollback journal needs none (a browser page's file system has none).
    enum class Journal { Wal, Rollback };

    static UserDefault& getInstance();
    // For the stores opened after this call.
    void setJournal(Journal journal) { m_Journal = journal; }
    // Called after every flush that committed to a file, e.g. to copy the
    // save folder on to a storage that the file system only mirrors.
    void setFlushObserver(std::function<void()> observer) { m_FlushObserver = std::move(observer); }
    // Closes the current store and opens "<folder>/UserDefault.sqlite".
    // Returns false (and logs) when the file cannot be opened; the store then lives in memory.
    [[nodiscard]] bool openFolder(const std::string& folder);
    // A store that never touches the disk, for tests.
    void openInMemory();
    void close();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);

    void flush();
    bool hasPendingChanges() const { return !m_Pending.empty(); }
    // ":memory:" for a store in memory, empty when none is open.
    const std::string& getFilePath() const { return m_FilePath; }

    ~UserDefault();

private:
    using Stored = std::variant<bool, int, float>;

    UserDefault() = default;
    bool openDatabase(const char* path);
    void loadAll();
    // Logs one line naming the store's file and SQLite's last message.
    void logError(const char* what) const;

    Journal m_Journal = Journal::Wal;
    std::function<void()> m_FlushObserver;
    sqlite3* m_Db = nullptr;
    std::string m_FilePath;
    std::map<std::string, Stored, std::less<>> m_Values;
    std::map<std::string, Stored, std::less<>> m_Pending;
};

} // namespace engine
