/*
 * Provides whole-file helpers that go through the case-resolving path layer: converting text
 * between CP932 and EUC-JP, copying into a folder, opening a file with xdg-open, and two fixed
 * Linux folders reported as the Windows system and Windows folders.
 */
#include "files/FileOperations.h"

#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "text/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// EUC-JP with the Windows extension rows (circled digits and the like), a superset of
// plain EUC-JP, so that a news text written on Windows keeps every character.
const char kEucJp[] = "EUC-JP-MS";

} // namespace

void ConvertTextFile(const QString &source, const QString &target, TextConversion conversion)
{
    QByteArray bytes;
    // A source that cannot be read leaves the target untouched.
    if (ReadWholeFile(ResolvePath(source), bytes) != ReadResult::Ok)
        return;
    // Both directions use the same EUC-JP variant.
    const QByteArray converted = conversion == TextConversion::ShiftJisToEucJp
                                     ? convertEncoding(bytes, "CP932", kEucJp, "?")
                                     : convertEncoding(bytes, kEucJp, "CP932", "?");
    ReplaceFileAtomically(ResolvePath(target), converted);
}

void CopyIntoFolder(const QString &source, const QString &folder, const QString &name)
{
    const QString trimmedName = name.trimmed();
    QString target = folder.trimmed();
    // A slash is inserted only when the name is non-empty and does not start with one: folder "/a"
    // with name "b.txt" or "/b.txt" gives "/a/b.txt" either way, and an empty name targets the
    // folder path itself.
    if (!trimmedName.isEmpty() && !trimmedName.startsWith(u'/'))
        target += u'/';
    target = ResolvePath(target + trimmedName);
    QByteArray bytes;
    // When the read fails nothing is written, so an existing target is kept.
    if (ReadWholeFile(ResolvePath(source.trimmed()), bytes) == ReadResult::Ok)
        ReplaceFileAtomically(target, bytes);
}

void OpenDocument(const QString &file, const QString &workingFolder)
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {ResolvePath(file)}, workingFolder);
}

QString SystemFolder()
{
    // Both folder functions return an empty string when the folder does not exist.
    return QFileInfo(QStringLiteral("/usr/lib")).isDir() ? QStringLiteral("/usr/lib") : QString();
}

QString WindowsFolder()
{
    return QFileInfo(QStringLiteral("/etc")).isDir() ? QStringLiteral("/etc") : QString();
}
