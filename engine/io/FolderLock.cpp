/*
 * Holds an exclusive flock() through one open descriptor: acquire() opens something in the folder
 * to lock, and m_Fd stays -1 unless the lock was obtained.
 */
#include "engine/io/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace engine {

FolderLock::~FolderLock()
{
    release();
}

FolderLock::Result FolderLock::acquire(const std::string& folder)
{
    // Drops a lock this object already holds, since a second open of the same file would conflict
    // with it and give Busy.
    release();
    const std::string path = folder + "/" + FileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A read-only folder: flock() needs no write access.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        m_LastError = std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::Busy;
        }
        m_LastError = std::strerror(error);
        return Result::Unavailable;
    }
    m_Fd = fd;
    return Result::Acquired;
}

void FolderLock::release()
{
    if (m_Fd >= 0) {
        ::close(m_Fd); // closing the last descriptor drops the lock
        m_Fd = -1;
    }
}

} // namespace engine
