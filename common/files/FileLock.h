#pragma once

#include <QString>

// An advisory lock (flock) on a lock file, held until the object is destroyed.
// The kernel releases it when the process dies, so a crash never leaves it held.
class FileLock
{
public:
    enum class Mode { Exclusive, Shared };

    // Tries to take the lock, waiting at most `waitMs` (0: a single try).
    FileLock(const QString &lockPath, Mode mode, int waitMs);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_locked; }
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_locked = false;
};
