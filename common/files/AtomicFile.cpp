/*
 * Replaces files by writing a uniquely named temporary beside them, flushing it and letting an
 * optional check append more. It then renames the temporary over the target and flushes the
 * folder. ReplacementTarget decides which file a replacement hits. The temporaries share a name
 * pattern that RemoveStaleTemporaries finds after a crash, and fault points between the steps let
 * tests end the process mid-replacement.
 */
#include "files/AtomicFile.h"

#include "diagnostics/FaultPoint.h"
#include "files/StoreFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Followed by six characters that mkostemp fills in, the shape that IsReplacementTemporary
// matches.
constexpr char kTemporaryMark[] = ".rudodo~";
// Rounds of "the file grew meanwhile, add what came": a writer that never stops is
// not followed for ever.
constexpr int kMaxAdditions = 20;

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part of the buffer; the loop goes on from where it stopped.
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

// Flushes the folder entry so that the rename itself survives a power cut; failures here are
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

// Writes the content (and what the check adds) into the open temporary file; true when
// the check lets the rename go ahead.
bool fillTemporary(int fd, const QByteArray &bytes, const BeforeRename &beforeRename)
{
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        return false;
    if (!beforeRename)
        return true;
    for (int round = 0; round < kMaxAdditions; ++round) {
        const std::optional<QByteArray> addition = beforeRename();
        if (!addition)
            return false;
        if (addition->isEmpty())
            return true;
        if (!writeAll(fd, *addition) || ::fsync(fd) != 0)
            return false;
    }
    // Still growing after 20 rounds: the replacement is given up.
    return false;
}

} // namespace

QString ReplacementTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status
    {
    };
    // A missing path or a path that is not a link is its own target.
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char resolved[PATH_MAX];
    // realpath follows the whole chain and fails for a link that points nowhere.
    if (::realpath(encoded.constData(), resolved) == nullptr)
        return {};
    return QFile::decodeName(resolved);
}

bool IsReplacementTemporary(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.rudodo~[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

int RemoveStaleTemporaries(const QString &folder, const QDateTime &before)
{
    int removed = 0;
    // Hidden is needed because the temporaries of dot files also begin with a dot.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (IsReplacementTemporary(entry.fileName()) && entry.lastModified() < before &&
            QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

namespace {

bool replaceTarget(const QString &targetPath, const QByteArray &bytes, const BeforeRename &beforeRename,
                   bool linkIsReplaced)
{
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat existing
    {
    };
    // lstat sees a link in place as itself; stat sees what it points to and fails for a dangling
    // one.
    bool exists = (linkIsReplaced ? ::lstat(target.constData(), &existing)
                                  : ::stat(target.constData(), &existing)) == 0;
    if (exists && linkIsReplaced && S_ISLNK(existing.st_mode))
        exists = false; // the link goes; its target keeps its bytes
    else if (exists && !S_ISREG(existing.st_mode))
        return false;

    QByteArray temporary = target + kTemporaryMark + "XXXXXX";
    // mkostemp creates the file readable by its owner only, hence the fchmod below.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        NoteStoreFailure(targetPath, errno);
        return false;
    }

    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        // umask can only be read by setting it, so it is set back at once; with umask 022 a new
        // file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    FaultPoint("replace-temporary-open");
    errno = 0;
    const bool ok = ::fchmod(fd, mode) == 0 && fillTemporary(fd, bytes, beforeRename);
    // Taken before close, which may change errno.
    const int fillError = errno;
    ::close(fd);
    FaultPoint("replace-before-rename");
    if (!ok || ::rename(temporary.constData(), target.constData()) != 0) {
        // A check that gave the replacement up is no failure of the store.
        const int error = ok ? errno : fillError;
        if (error != 0)
            NoteStoreFailure(targetPath, error);
        ::unlink(temporary.constData());
        return false;
    }
    syncFolderOf(target);
    return true;
}

} // namespace

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, const BeforeRename &beforeRename)
{
    const QString targetPath = ReplacementTarget(path);
    if (targetPath.isEmpty())
        return false;
    return replaceTarget(targetPath, bytes, beforeRename, false);
}

bool ReplaceFileNotFollowingLinks(const QString &path, const QByteArray &bytes)
{
    return replaceTarget(path, bytes, {}, true);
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
    // A file that grew or shrank since its size was taken gives a different count, or leaves more
    // to read.
    if (bytes.size() != expected || !file.atEnd())
        return ReadResult::Failed;
    return ReadResult::Ok;
}
