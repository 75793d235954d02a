#pragma once

#include <QDateTime>
#include <QString>

// A date-time value counts days from 30 December 1899 00:00 local time, with the time
// of day as the fraction, to the millisecond.
double DateTimeValueFromLocal(const QDateTime &localTime);
QDateTime LocalFromDateTimeValue(double value);

// Fills creation, last write and last access of the file (local time); a path with "*" or
// "?" in its name gives the times of the first match. Nothing matches: the outputs stay
// as they were. Where the file system keeps no creation time, last write stands in.
void GetFileTimes(const QString &path, double &creation, double &lastWrite, double &lastAccess);

// Sets last write and last access; true when they were set. Linux cannot set a file's
// creation time, so `creation` is not applied: a caller that later compares a creation
// time it set itself compares the last-write time instead.
bool SetFileTimes(const QString &path, double creation, double lastWrite, double lastAccess);

// The last-write time of a file to the nanosecond and its size; used to notice any change
// of the list file, also a second change within the same second.
struct FileStamp
{
    qint64 modifiedNs = -1;
    qint64 size = -1;
    bool operator==(const FileStamp &) const = default;
};
FileStamp StampOf(const QString &path);
