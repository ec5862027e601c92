#pragma once

#include <string>

namespace engine {

// An advisory lock on a save folder, so that two programs never write one
// store: flock() on "UserDefault.lock" in the folder (on the folder itself
// when the file cannot be made there). The kernel drops it when the process
// ends, however it ends. Owned by the store; released by release() or the
// destructor.
class FolderLock {
public:
    enum class Result { Acquired, Busy, Unavailable };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Never waits: Busy when another open file holds the lock.
    Result acquire(const std::string& folder);
    void release();
    bool isHeld() const { return m_Fd >= 0; }
    // Why the last acquire() was Unavailable.
    const std::string& lastError() const { return m_LastError; }

    static constexpr const char* FileName = "UserDefault.lock";

private:
    int m_Fd = -1;
    std::string m_LastError;
};

} // namespace engine
