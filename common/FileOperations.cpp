/*
 * Small file helpers: paths go through ResolvePath, reads through ReadWholeFile and writes through
 * ReplaceFileAtomically, and a failure is silent and leaves the target unchanged.
 */
#include "FileOperations.h"

#include "AtomicFile.h"
#include "PathResolver.h"
#include "TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

// Converts the whole file between CP932 and EUC-JP in the direction toEucJp gives; an unreadable
// source writes nothing.
void ConvertTextFile(const QString &source, const QString &target, bool toEucJp)
{
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(source), bytes) != ReadResult::Ok)
        return;
    const QByteArray converted = toEucJp ? convertEncoding(bytes, "CP932", "EUC-JP", "?")
                                         : convertEncoding(bytes, "EUC-JP", "CP932", "?");
    ReplaceFileAtomically(ResolvePath(target), converted);
}

void CopyIntoFolder(const QString &source, const QString &folder, const QString &name)
{
    const QString trimmedName = name.trimmed();
    QString target = folder.trimmed();
    // A slash is added only when the name does not start with one: folder /data with a.txt or with
    // /a.txt both give /data/a.txt, and an empty name makes the folder itself the target.
    if (!trimmedName.isEmpty() && !trimmedName.startsWith(u'/'))
        target += u'/';
    target = ResolvePath(target + trimmedName);
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(source.trimmed()), bytes) == ReadResult::Ok)
        ReplaceFileAtomically(target, bytes);
}

void OpenDocument(const QString &file, const QString &workingFolder)
{
    // Started detached, so the call does not wait for the opened program.
    QProcess::startDetached(QStringLiteral("xdg-open"), {ResolvePath(file)}, workingFolder);
}

// Empty when the folder does not exist; WindowsFolder works the same way.
QString SystemFolder()
{
    return QFileInfo(QStringLiteral("/usr/lib")).isDir() ? QStringLiteral("/usr/lib") : QString();
}

QString WindowsFolder()
{
    return QFileInfo(QStringLiteral("/etc")).isDir() ? QStringLiteral("/etc") : QString();
}
