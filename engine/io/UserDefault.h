#pragma once

#include "engine/io/FolderLock.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

// The persistent key/value store. Setters change memory at once; flush()
// writes every pending value in one SQLite transaction, so a crash leaves
// either the previous flush or this one on disk, never a mix.
// One instance per process, opened on a file in a folder or in memory.
// close() and the destructor flush what is pending. Main thread only: other
// threads hand their writes to the scheduler's main-thread queue.
//
// Progress is never lost without a word: the file is checked at open, a
// damaged or foreign one is moved aside (the backup taken at the last good
// open comes back in its place), a flush that fails keeps its values for the
// next one, and whatever the player must know reaches the notice handler.
class UserDefault {
public:
    // How a commit reaches the file. WAL needs shared memory beside the file;
    // a rollback journal needs none (a browser page's file system has none).
    enum class Journal { Wal, Rollback };

    enum class State {
        Closed,
        Opened,   // on disk, writable
        ReadOnly, // the saved values were read; nothing new will be kept
        InMemory, // openInMemory(), or no file could be used
        Busy,     // another program holds the folder; nothing was read
        Waiting,  // the file cannot be opened now (a full disk, a lock): its values
                  // were read, and every flush tries to open it again
    };
    // Receives each message for the player, once, on the thread that flushes.
    using NoticeHandler = std::function<void(const std::string& message)>;

    static UserDefault& getInstance();
    // For the stores opened after this call.
    void setJournal(Journal journal) { m_Journal = journal; }
    // Called after every flush that committed to a file, e.g. to copy the
    // save folder on to a storage that the file system only mirrors.
    void setFlushObserver(std::function<void()> observer) { m_FlushObserver = std::move(observer); }
    // Closes the current store and opens "<folder>/UserDefault.sqlite" under
    // the folder's lock. True when new values will be kept on disk; see
    // getState() for why not.
    [[nodiscard]] bool openFolder(const std::string& folder);
    // A store that never touches the disk, for tests.
    void openInMemory();
    // The same when there is no folder for saves: the player hears why
    // nothing will be kept.
    void openWithoutFolder(const std::string& reason);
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
    State getState() const { return m_State; }

    // Messages raised before a handler exists are kept and handed to it when
    // it is set. An empty handler keeps them again. Every message is also
    // logged as an error.
    void setNoticeHandler(NoticeHandler handler);

    ~UserDefault();

private:
    using Stored = std::variant<bool, int, float>;

    UserDefault() = default;
    bool openDatabase(const char* path, bool readOnly = false);
    // On a passing failure (a full disk, a lock) it waits instead when it may.
    bool openChecked(const std::string& folder, bool mayWait = true);
    void openReadOnly(const std::string& folder, const std::string& reason);
    // Reads a copy of the store's file (and its log) made in the temporary
    // folder, so nothing is written beside the original.
    bool loadCopy(const std::string& database);
    // Leaves the file where it is and plays on with what could be read of it.
    bool waitForStore(const std::string& folder, const std::string& reason, const std::string& source);
    bool retryOpen();
    bool loadAll();
    void unsaved(const std::string& reason);
    void flushFailed(bool inTransaction);
    void replaceDamagedStore(const std::string& reason);
    // Logs one line naming the store's file and SQLite's last message.
    void logError(const char* what) const;
    void notify(const std::string& message);

    Journal m_Journal = Journal::Wal;
    std::function<void()> m_FlushObserver;
    sqlite3* m_Db = nullptr;
    std::string m_FilePath;
    std::string m_Folder;
    State m_State = State::Closed;
    FolderLock m_Lock;
    int m_FailedFlushes = 0;
    std::string m_LastFlushError;
    std::string m_OpenError;
    int m_OpenCode = 0;
    bool m_ToldUnsaved = false;
    bool m_Replacing = false;
    NoticeHandler m_NoticeHandler;
    std::vector<std::string> m_Notices;
    std::map<std::string, Stored, std::less<>> m_Values;
    std::map<std::string, Stored, std::less<>> m_Pending;
};

} // namespace engine
