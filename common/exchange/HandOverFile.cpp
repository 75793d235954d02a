#include "exchange/HandOverFile.h"

#include "files/PathResolver.h"
#include "text/TextEncoding.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kAppendAttempts = 20;

bool sameFile(int fd, const QByteArray &path)
{
    struct stat held
    {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool endsInsideLine(int fd)
{
    struct stat status
    {
    };
    char last = '\n';
    return ::fstat(fd, &status) == 0 && status.st_size > 0 &&
           ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

enum class EntryKind { Missing, RegularFile, Other };

EntryKind entryKind(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return EntryKind::Missing;
    return S_ISREG(status.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

// A hand-over entry that cannot be read (a folder, a link, a file without read
// permission) would hold back every later code: it is renamed out of the way, with the
// time in its name, and reported once.
void setAsideEntry(const QString &path, const QString &mark = QStringLiteral("unreadable"),
                   const char *why = "cannot be read as operation codes")
{
    const QString aside =
        path + u'.' + mark + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool moved =
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    std::fprintf(stderr, "%s %s: %s\n", qPrintable(path), why,
                 moved ? qPrintable(QStringLiteral("set aside as ") + aside) : "could not be set aside");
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

bool HandOverPending(const QString &installationFolder)
{
    return entryKind(TakenHandOverPath(installationFolder)) != EntryKind::Missing ||
           entryKind(HandOverPath(installationFolder)) != EntryKind::Missing;
}

bool AppendOperationCode(const QString &installationFolder, const QString &code)
{
    const QByteArray path = QFile::encodeName(HandOverPath(installationFolder));
    const QByteArray line = toCp932(code) + "\r\n";
    for (int attempt = 0; attempt < kAppendAttempts; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        bool written = false;
        if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, path)) {
            // A last line without its line end (a writer that died mid-line, a hand-made
            // file) must not swallow this code: start a line of its own.
            const QByteArray text = endsInsideLine(fd) ? "\r\n" + line : line;
            written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
            ::close(fd);
            return written;
        }
        ::close(fd); // the station took the file meanwhile: append to the new one
    }
    return false;
}

TakenHandOver::TakenHandOver(QString path) : m_path(std::move(path))
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX); // waits for a writer that is in the middle of its line
}

TakenHandOver::TakenHandOver(TakenHandOver &&other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)), m_bytes(std::move(other.m_bytes))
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
    // Two rounds: a taken file set aside in the first lets the waiting file through.
    for (int round = 0; round < 2; ++round) {
        if (entryKind(taken) == EntryKind::Missing) {
            const QString pending = HandOverPath(installationFolder);
            const EntryKind pendingKind = entryKind(pending);
            if (pendingKind == EntryKind::Missing)
                return std::nullopt;
            if (pendingKind == EntryKind::Other) {
                setAsideEntry(pending);
                return std::nullopt;
            }
            if (::rename(QFile::encodeName(pending).constData(), QFile::encodeName(taken).constData()) != 0)
                return std::nullopt;
        }
        if (entryKind(taken) == EntryKind::RegularFile) {
            TakenHandOver handOver(taken);
            if (handOver.m_fd >= 0 && handOver.readContent())
                return handOver;
        }
        setAsideEntry(taken);
    }
    return std::nullopt;
}

bool TakenHandOver::readContent()
{
    m_bytes.clear();
    char buffer[65536];
    for (ssize_t count; (count = ::read(m_fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        m_bytes.append(buffer, count);
    }
    return true;
}

QStringList TakenHandOver::lines() const
{
    // Line ends are plain ASCII bytes that never occur inside a Shift_JIS character, so
    // the whole file is decoded at once and split afterwards.
    QStringList result = fromCp932(m_bytes).split(u'\n');
    for (QString &line : result) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (m_bytes.endsWith('\n'))
        result.removeLast();
    else if (m_bytes.isEmpty())
        result.clear();
    return result;
}

void TakenHandOver::setAside()
{
    setAsideEntry(m_path);
}

void TakenHandOver::setAsideAsOfAnotherDay()
{
    setAsideEntry(m_path, QStringLiteral("another-day"), "holds codes of another day, not applied");
}

void TakenHandOver::remove()
{
    ::unlink(QFile::encodeName(m_path).constData());
}
