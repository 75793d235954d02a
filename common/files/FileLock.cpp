/*
 * Takes a non-blocking flock on a lock file, creating the file when it is absent, and retries
 * every 5 ms until the lock succeeds or waitMs has passed.
 */
#include "files/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString &lockPath, Mode mode, int waitMs)
{
    m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return;
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    // The lock is tried before the clock is checked, so waitMs 0 still makes one attempt, and
    // m_locked keeps the last result. When open fails, m_locked stays false.
    while (!(m_locked = ::flock(m_fd, operation) == 0) && waited.elapsed() < waitMs)
        QThread::msleep(5);
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor releases the lock
}
