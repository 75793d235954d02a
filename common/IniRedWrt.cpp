/*
 * Reads and writes single keys of the CP932 settings file through IniDocument. Reads return an
 * empty string when nothing is found and try once more after 100 ms when the file is missing,
 * unreadable or empty. Writes serialise on a .lock file beside the settings and replace the whole
 * file atomically, with one more attempt after AddAttributes.
 */
#include "IniRedWrt.h"

#include "AtomicFile.h"
#include "FileAttributes.h"
#include "FileLock.h"
#include "IniDocument.h"
#include "PathResolver.h"
#include "TextEncoding.h"

#include <QThread>

namespace {

constexpr int kRetryDelayMs = 100;
constexpr qsizetype kValueLimit = 255;
// Writers hold the lock for a few milliseconds; waiting longer than this means a
// stuck party, and writing anyway is better than freezing the window.
constexpr int kWriteLockWaitMs = 5000;

enum class ReadOutcome { Answered, RetryWorth };

// A value is cut to 255 bytes, its NUL bytes are dropped and the rest is decoded from CP932; a
// missing key still counts as answered, with an empty value.
ReadOutcome readOnce(const QString &section, const QString &key, const QString &settingsPath, QString &value)
{
    value.clear();
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(settingsPath), bytes) != ReadResult::Ok || bytes.isEmpty())
        return ReadOutcome::RetryWorth;
    const auto raw = IniDocument(std::move(bytes)).value(section, key);
    if (raw) {
        QByteArray cut = raw->left(kValueLimit);
        cut.replace('\0', QByteArray());
        value = fromCp932(cut);
    }
    return ReadOutcome::Answered;
}

bool isReadOnly(const QString &path)
{
    return (GetAttributes(path) & Attribute::ReadOnly) != 0;
}

int writeOnce(const QString &path, const QString &section, const QString &key, const QString &value)
{
    if (isReadOnly(path))
        return 0;
    QByteArray bytes;
    // Only Failed stops the write; a missing file leaves the document empty, and the replace then
    // creates the file.
    if (ReadWholeFile(path, bytes) == ReadResult::Failed)
        return 0;
    // A line end inside the value would end the key's line and start a line of its own.
    QString oneLine = value;
    // For example a CR LF b is stored as a, two spaces, b.
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    IniDocument document(std::move(bytes));
    document.setValue(section, key, toCp932(oneLine));
    return ReplaceFileAtomically(path, document.bytes()) ? 1 : 0;
}

} // namespace

QString SettingsPathOf(const QString &installationFolder)
{
    return JoinPath(installationFolder, QStringLiteral("rudodo.ini"));
}

QString ReadSettingOnce(const QString &section, const QString &key, const QString &settingsPath)
{
    QString value;
    // No retry; the outcome is dropped and only the value kept.
    readOnce(section, key, settingsPath, value);
    return value;
}

QString ReadSetting(const QString &section, const QString &key, const QString &settingsPath)
{
    QString value;
    if (readOnce(section, key, settingsPath, value) == ReadOutcome::RetryWorth) {
        QThread::msleep(kRetryDelayMs);
        readOnce(section, key, settingsPath, value);
    }
    return value;
}

int WriteSetting(const QString &section, const QString &key, const QString &value,
                 const QString &settingsPath)
{
    const QString path = ResolvePath(settingsPath);
    // Held until the function returns, so both attempts run under one lock.
    FileLock lock(path + QStringLiteral(".lock"), FileLock::Mode::Exclusive, kWriteLockWaitMs);
    int result = writeOnce(path, section, key, value);
    // A second attempt follows AddAttributes with Normal, and its result is the one returned.
    if (result == 0) {
        AddAttributes(path, Attribute::Normal);
        result = writeOnce(path, section, key, value);
    }
    return result;
}
