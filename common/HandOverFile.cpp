/*
 * Writer and reader sides of the hand-over file. AppendOperationCode opens, locks and checks with
 * sameFile before writing one line. On the reader side, take renames and opens the file, the
 * constructor takes the lock, lines reads it and remove deletes it; the lock is released only when
 * the destructor closes the descriptor, so remove has to come before the object goes away.
 */
#include "HandOverFile.h"

#include "PathResolver.h"
#include "TextEncoding.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds the loop against a station that keeps taking the file.
constexpr int kAppendAttempts = 20;

// Same device and inode means the open descriptor still belongs to the file now at path; false
// also when the path no longer exists.
bool sameFile(int fd, const QByteArray &path)
{
    struct stat held
    {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

QString HandOverPath(const QString &installationFolder)
{
    return ResolvePath(JoinPath(installationFolder, QStringLiteral("hkcode.tmp")));
}

QString TakenHandOverPath(const QString &installationFolder)
{
    return ResolvePath(JoinPath(installationFolder, QStringLiteral("hkcode.taken")));
}

bool AppendOperationCode(const QString &installationFolder, const QString &code)
{
    const QByteArray path = QFile::encodeName(HandOverPath(installationFolder));
    const QByteArray line = toCp932(code) + "\r\n";
    for (int attempt = 0; attempt < kAppendAttempts; ++attempt) {
        // O_CREAT makes a fresh file after the station renamed the old one away; O_APPEND puts
        // each line at the end.
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        bool written = false;
        // The lock comes before the identity check because the station may rename the file between
        // open and lock.
        if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, path)) {
            // A short write counts as failure.
            written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
            ::close(fd);
            return written;
        }
        ::close(fd); // the station took the file meanwhile: append to the new one
    }
    return false;
}

TakenHandOver::TakenHandOver(QString path) : m_path(std::move(path))
{
    // If the open fails, m_fd stays -1 and take gives nullopt.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX); // waits for a writer that is in the middle of its line
}

// The source's descriptor becomes -1 so its destructor does not close the one moved out.
TakenHandOver::TakenHandOver(TakenHandOver &&other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{
}

TakenHandOver::~TakenHandOver()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<TakenHandOver> TakenHandOver::take(const QString &installationFolder)
{
    const QString taken = TakenHandOverPath(installationFolder);
    // A taken file left by an earlier pass is handled before any new hkcode.tmp; a failed rename
    // also gives nullopt.
    if (!QFile::exists(taken)) {
        const QString pending = HandOverPath(installationFolder);
        if (!QFile::exists(pending) ||
            ::rename(QFile::encodeName(pending).constData(), QFile::encodeName(taken).constData()) != 0)
            return std::nullopt;
    }
    TakenHandOver handOver(taken);
    if (handOver.m_fd < 0)
        return std::nullopt;
    return handOver;
}

QStringList TakenHandOver::lines() const
{
    QByteArray bytes;
    // Reads from the start every time, so lines can be called more than once.
    char buffer[65536];
    ::lseek(m_fd, 0, SEEK_SET);
    for (ssize_t count; (count = ::read(m_fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        bytes.append(buffer, count);
    }
    // Line ends are plain ASCII bytes that never occur inside a Shift_JIS character, so
    // the whole file is decoded at once and split afterwards.
    QStringList result = fromCp932(bytes).split(u'\n');
    for (QString &line : result) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // split leaves an empty last item after a final line end: A CR LF B CR LF gives A, B and an
    // empty string, and the empty one is dropped; an empty file would give one empty item and is
    // cleared instead.
    if (bytes.endsWith('\n'))
        result.removeLast();
    else if (bytes.isEmpty())
        result.clear();
    return result;
}

// Unlinking does not release the lock; it ends only when the destructor closes m_fd.
void TakenHandOver::remove()
{
    ::unlink(QFile::encodeName(m_path).constData());
}
