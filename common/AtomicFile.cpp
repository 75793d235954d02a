/*
 * Writes a file's new content beside it and renames it into place, and reads files whole while
 * checking their size. ReplaceFileAtomically uses writeAll for the content and syncFolderOf after
 * the rename, so both the data and the new folder entry reach the disk.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// write may take fewer bytes than asked, so the loop advances by what was written; EINTR is
// retried and any other error returns false.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Flushes the folder so the rename itself survives a power cut; failing to open or flush it is
// ignored.
void syncFolderOf(const QByteArray &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing
    {
    };
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // A folder or device in place of the target is refused instead of replaced.
    if (exists && !S_ISREG(existing.st_mode))
        return false;

    // mkostemp swaps the six X for a unique name; staying in the same folder keeps the rename on
    // one file system.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    mode_t mode = existing.st_mode & 07777;
    // A new file gets 0666 minus the umask, for example 0644 under umask 022; the umask can only
    // be read by setting it, so it is set back at once.
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // On any failure the temporary file is removed and the old content stays.
    if (!ok || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolderOf(target);
    return true;
}

ReadResult ReadWholeFile(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    const qint64 expected = file.size();
    bytes = file.readAll();
    // A size different from the one seen at open means the file changed during the read.
    if (bytes.size() != expected || !file.atEnd())
        return ReadResult::Failed;
    return ReadResult::Ok;
}
