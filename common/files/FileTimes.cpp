/*
 * Converts between file timestamps and day-count date-time values, and reads or writes file times
 * through statx, utimensat and stat. Each path is resolved for case first, and GetFileTimes also
 * expands a wildcard name to its first listed match. Conversions pass through local time in both
 * directions.
 */
#include "files/FileTimes.h"

#include "files/FolderListing.h"
#include "files/PathResolver.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// This is day 0 of the value scale; the value 1.5 is 31 December 1899 12:00.
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

double valueFromTimestamp(const struct statx_timestamp &stamp)
{
    // Nanoseconds are truncated to whole milliseconds.
    const qint64 ms = qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000;
    return DateTimeValueFromLocal(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
}

struct timespec timespecFromValue(double value)
{
    const qint64 ms = LocalFromDateTimeValue(value).toMSecsSinceEpoch();
    struct timespec stamp = {};
    // floor keeps tv_nsec non-negative before 1970: ms -1500 gives tv_sec -2 and tv_nsec
    // 500000000.
    stamp.tv_sec = static_cast<time_t>(std::floor(ms / 1000.0));
    stamp.tv_nsec = static_cast<long>((ms - qint64(stamp.tv_sec) * 1000) * 1000000);
    return stamp;
}

// The path itself, or for a name with wildcards the first entry that matches it.
QString firstMatch(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(u'*') && !name.contains(u'?'))
        return ResolvePath(path);
    QStringList names;
    // ListFolder yields "." and ".." and then the names in case-insensitive order, so the first
    // match is the first in that order.
    ListFolder(info.path() + u'/', name, names, nullptr);
    return names.isEmpty() ? QString() : JoinPath(ResolvePath(info.path()), names.first());
}

} // namespace

double DateTimeValueFromLocal(const QDateTime &localTime)
{
    const QDateTime local = localTime.toLocalTime();
    // Example: 31 December 1899 06:00 gives 1 + 21600000/86400000 = 1.25.
    return kDayZero.daysTo(local.date()) + local.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime LocalFromDateTimeValue(double value)
{
    // floor keeps the fraction positive for negative values: -0.25 is day -1 plus 0.75, that is 29
    // December 1899 18:00.
    const double days = std::floor(value);
    const qint64 ms = std::llround((value - days) * kMsPerDay);
    return QDateTime(kDayZero.addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
}

void GetFileTimes(const QString &path, double &creation, double &lastWrite, double &lastAccess)
{
    const QString found = firstMatch(path);
    struct statx info
    {
    };
    if (found.isEmpty() || ::statx(AT_FDCWD, QFile::encodeName(found).constData(), 0,
                                   STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return;
    lastWrite = valueFromTimestamp(info.stx_mtime);
    lastAccess = valueFromTimestamp(info.stx_atime);
    // statx marks in stx_mask whether it filled the birth time; when it did not, last write is
    // used.
    creation = (info.stx_mask & STATX_BTIME) ? valueFromTimestamp(info.stx_btime) : lastWrite;
}

bool SetFileTimes(const QString &path, double creation, double lastWrite, double lastAccess)
{
    Q_UNUSED(creation);
    // utimensat takes the access time first and the modification time second.
    const struct timespec times[2] = {timespecFromValue(lastAccess), timespecFromValue(lastWrite)};
    return ::utimensat(AT_FDCWD, QFile::encodeName(ResolvePath(path)).constData(), times, 0) == 0;
}

FileStamp StampOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(ResolvePath(path)).constData(), &info) != 0)
        return {};
    // The default stamp (-1, -1) marks a file that cannot be stat'ed, so a file that appears or
    // vanishes compares unequal.
    return {qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}
