/*
 * Reports store failures on stderr while holding back repeats, and probes whether a folder can
 * take a given number of bytes by writing them to a temporary file that is then removed.
 */
#include "files/StoreFailures.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void NoteStoreFailure(const QString &path, int error)
{
    constexpr qint64 kRepeatAfterMs = 60'000;
    static QString lastPath;
    static int lastError = 0;
    static QElapsedTimer lastSaid;
    // Only an identical path and error within 60 seconds is held back. A different failure in
    // between replaces the remembered one, so alternating failures are each printed.
    if (path == lastPath && error == lastError && lastSaid.isValid() && lastSaid.elapsed() < kRepeatAfterMs)
        return;
    lastPath = path;
    lastError = error;
    lastSaid.start();
    std::fprintf(stderr, "%s: cannot store %s: %s\n", program_invocation_short_name,
                 QFile::encodeName(path).constData(), std::strerror(error));
}

bool HasRoomToStore(const QString &folder, qint64 bytes, QString *reason)
{
    QByteArray probe = QFile::encodeName(folder) + "/.rudodo-room-XXXXXX";
    // mkostemp replaces XXXXXX, which gives a unique name in the folder.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    bool ok = fd >= 0;
    int error = errno;
    if (ok) {
        // Written, not only reserved: some file systems grant a reservation they cannot keep.
        const QByteArray block(64 * 1024, '\0');
        // A request for zero bytes writes nothing and only checks that a file can be created and
        // synced.
        for (qint64 left = bytes; ok && left > 0; left -= block.size()) {
            const ssize_t written =
                ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
            ok = written > 0;
            error = errno;
        }
        // fsync makes a delayed allocation failure show up here and not at some later write.
        if (ok && ::fsync(fd) != 0) {
            ok = false;
            error = errno;
        }
        ::close(fd);
        ::unlink(probe.constData());
    }
    if (!ok && reason)
        *reason = QString::fromLocal8Bit(std::strerror(error));
    return ok;
}
