/*
 * Turns one listing line into an FTPFile by one of two routes. MLSD lines split at the first space
 * into semicolon-separated facts and a name; "ls -l" lines must match one regular expression whose
 * groups give type, size, month, day, time or year, and name. Both routes drop ".", "..", and
 * empty names, and only a line that passes sets SearchEnd false.
 */
#include "FtpListing.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Reads the first 14 characters of an MLSD modify fact, so fractional seconds after them are
// dropped; an unreadable value gives an invalid QDateTime.
QDateTime machineTime(const QByteArray &value)
{
    return QDateTime::fromString(QString::fromLatin1(value.left(14)), QStringLiteral("yyyyMMddHHmmss"));
}

// Gives 1 to 12 for an English month abbreviation in any case, and 0 for anything else, since
// indexOf returns -1.
int monthOf(const QString &name)
{
    static const QStringList months{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                                    u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
    return int(months.indexOf(name.toLower())) + 1;
}

} // namespace

bool ParseListingLine(const QByteArray &rawLine, bool machineListing, const QDate &today, FTPFile &entry)
{
    QByteArray line = rawLine;
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    // Reset first so nothing from an earlier entry survives in the fields this line does not set.
    entry = FTPFile();
    if (machineListing) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            return false;
        entry.FileName = QString::fromUtf8(line.mid(space + 1));
        QByteArray type;
        for (const QByteArray &fact : line.left(space).split(';')) {
            const qsizetype equals = fact.indexOf('=');
            const QByteArray name = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (name == "type")
                type = value.toLower();
            else if (name == "size")
                entry.FileSize = value.toULongLong();
            else if (name == "modify")
                entry.FileDate = machineTime(value);
        }
        // cdir and pdir stand for the listed folder itself and its parent, not entries in it.
        if (type == "cdir" || type == "pdir" || entry.FileName.isEmpty() || entry.FileName == u"." ||
            entry.FileName == u"..")
            return false;
        // Any type other than dir, an unknown one included, becomes a plain file.
        entry.FileType = type == "dir" ? 16 : 0;
    } else {
        // Groups: 1 type letter, 2 size, 3 month name, 4 day, 5 "H:MM", "HH:MM" or a four-digit
        // year, 6 the name, which may hold spaces.
        static const QRegularExpression longForm(
            QStringLiteral("^([dl-])\\S{9}\\S?\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\w{3})\\s+(\\d{1,2})"
                           "\\s+(\\d{1,2}:\\d{2}|\\d{4})\\s(.+)$"));
        const QRegularExpressionMatch match = longForm.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            return false;
        entry.FileName = match.captured(6).trimmed();
        if (entry.FileName.isEmpty() || entry.FileName == u"." || entry.FileName == u"..")
            return false;
        entry.FileType = match.captured(1) == u"d" ? 16 : 0;
        entry.FileSize = match.captured(2).toULongLong();
        const int month = monthOf(match.captured(3));
        const int day = match.captured(4).toInt();
        const QString timeOrYear = match.captured(5);
        if (timeOrYear.contains(u':')) {
            // A date without a year lies within the last six months: this year, or the last.
            QDate date(today.year(), month, day);
            // With today 10 January, "Dec 20 14:05" first gives 20 December of this year, later
            // than tomorrow, so it moves back a year; the one day of slack allows for a server
            // clock running ahead.
            if (date > today.addDays(1))
                date = date.addYears(-1);
            // rightJustified pads "9:05" to "09:05" so the "HH:mm" format can read it.
            entry.FileDate =
                QDateTime(date, QTime::fromString(timeOrYear.rightJustified(5, u'0'), u"HH:mm"_s));
        } else {
            // A line with a year carries no time, so the entry takes midnight; a month name not
            // recognised gives month 0 and an invalid date.
            entry.FileDate = QDateTime(QDate(timeOrYear.toInt(), month, day), QTime(0, 0));
        }
    }
    // FTPFile starts with SearchEnd true; only a parsed line clears it.
    entry.SearchEnd = false;
    return true;
}
