/*
 * Appends one timestamped day-log line, resolving the Log folder and the dated file name without
 * regard to case, and gives up silently when the folder is missing or the file will not open.
 */
#include "files/DayLog.h"

#include "files/PathResolver.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

void WriteLog(const QString &installationFolder, const QDateTime &now, const QString &message)
{
    const QString folder = ResolvePath(JoinPath(installationFolder, QStringLiteral("Log")));
    if (!QFileInfo(folder).isDir())
        return;
    QFile log(ResolvePath(JoinPath(folder, now.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".log"))));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString line = message;
    line.replace(u'\r', u' ').replace(u'\n', u' '); // one message, one line
    // The whole text, timestamp included, is encoded to CP932, and the CR LF is appended after it
    // as raw bytes.
    log.write(toCp932(now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'\t' + line) + "\r\n");
}
