#include "settings/IniRedWrt.h"

#include "files/AtomicFile.h"
#include "files/FileAttributes.h"
#include "files/FileLock.h"
#include "files/PathResolver.h"
#include "settings/IniDocument.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

constexpr int kRetryDelayMs = 100;
constexpr qsizetype kValueLimit = 255;
// Writers hold the lock for a few milliseconds; waiting longer than this means a
// stuck party, and writing anyway is better than freezing the window.
constexpr int kWriteLockWaitMs = 5000;

// A writer re-reads and rebuilds when the file changed under it; a file that keeps
// changing faster than that is left alone rather than overwritten.
constexpr int kWriteAttempts = 5;

enum class ReadOutcome { Answered, RetryWorth };

SettingsPause &currentPause()
{
    static SettingsPause pause = nullptr;
    return pause;
}

// Lets time pass between two reads of a file that another party is replacing.
void pauseFor(int milliseconds)
{
    if (const SettingsPause pause = currentPause())
        pause(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// The Windows profile read drops one pair of matching quotation marks around a value
// ("If the string is enclosed in quotation marks, the marks are discarded").
QByteArray withoutEnclosingQuotes(const QByteArray &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The value as ReadSetting answers it.
QString valueOf(const IniDocument &document, const QString &section, const QString &key)
{
    const auto raw = document.value(section, key);
    if (!raw)
        return QString();
    QByteArray cut = withoutEnclosingQuotes(*raw).left(kValueLimit);
    cut.replace('\0', QByteArray());
    return fromCp932(cut);
}

ReadOutcome readOnce(const QString &section, const QString &key, const QString &settingsPath, QString &value)
{
    value.clear();
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(settingsPath), bytes) != ReadResult::Ok || bytes.isEmpty())
        return ReadOutcome::RetryWorth;
    value = valueOf(IniDocument(std::move(bytes)), section, key);
    return ReadOutcome::Answered;
}

bool isReadOnly(const QString &path)
{
    return (GetAttributes(path) & Attribute::ReadOnly) != 0;
}

// The file as the base of a change, read whole. The ticket machine rewrites the file in
// place, without our lock: for a moment it is empty or half written. An existing file that
// reads empty is never a base (a write on it would leave a file of one key): it is read
// again until it holds something, and the write fails when it stays empty. A file whose
// last line has no line end yet is read again too, but taken as it is once it stays so.
constexpr int kBaseSettleWaitMs = 2000;
constexpr int kBaseRereadDelayMs = 10;

bool looksHalfWritten(const QByteArray &bytes)
{
    return !bytes.isEmpty() && !bytes.endsWith('\n');
}

std::optional<QByteArray> readBaseOfChange(const QString &path)
{
    // Counted in pauses rather than read off a clock: the reads themselves add to the bound.
    for (int waitedMs = 0;; waitedMs += kBaseRereadDelayMs) {
        QByteArray bytes;
        const ReadResult result = ReadWholeFile(path, bytes);
        if (result == ReadResult::Missing)
            return QByteArray();
        const bool settled = result == ReadResult::Ok && !bytes.isEmpty() && !looksHalfWritten(bytes);
        if (settled)
            return bytes;
        if (waitedMs >= kBaseSettleWaitMs) {
            if (result == ReadResult::Ok && !bytes.isEmpty())
                return bytes;
            qWarning("rudodo.ini: %s reads %s; nothing written", qPrintable(path),
                     result == ReadResult::Ok ? "empty" : "with an error");
            return std::nullopt;
        }
        pauseFor(kBaseRereadDelayMs);
    }
}

enum class WriteOutcome { Written, Failed, ChangedMeanwhile };

// The change a write makes to the document read as its base.
using DocumentChange = std::function<void(IniDocument &)>;

void setValue(IniDocument &document, const QString &section, const QString &key, const QString &value)
{
    // A line end inside the value would end the key's line and start a line of its own.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    document.setValue(section, key, toCp932(oneLine));
}

WriteOutcome writeOnce(const QString &path, const DocumentChange &change)
{
    if (isReadOnly(path))
        return WriteOutcome::Failed;
    const auto base = readBaseOfChange(path);
    if (!base)
        return WriteOutcome::Failed;
    IniDocument document(*base);
    change(document);

    // The new file is the base plus these keys: it may only replace the very base it was
    // built from, never a file that another party rewrote meanwhile.
    bool changedMeanwhile = false;
    const auto stillTheBase = [&]() -> std::optional<QByteArray> {
        QByteArray current;
        const ReadResult result = ReadWholeFile(path, current);
        if ((result == ReadResult::Ok || (result == ReadResult::Missing && base->isEmpty())) &&
            current == *base)
            return QByteArray();
        changedMeanwhile = true;
        return std::nullopt;
    };
    if (ReplaceFileAtomically(path, document.bytes(), stillTheBase))
        return WriteOutcome::Written;
    return changedMeanwhile ? WriteOutcome::ChangedMeanwhile : WriteOutcome::Failed;
}

bool writeWithRebuilds(const QString &path, const DocumentChange &change)
{
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const WriteOutcome outcome = writeOnce(path, change);
        if (outcome != WriteOutcome::ChangedMeanwhile)
            return outcome == WriteOutcome::Written;
    }
    return false;
}

// One change of the file under the writers' lock, rebuilt when another party rewrote it.
bool changeSettings(const DocumentChange &change, const QString &settingsPath)
{
    // Writers through a link and writers of the file itself share one lock.
    QString path = ResolvePath(settingsPath);
    if (const QString target = ReplacementTarget(path); !target.isEmpty())
        path = target;
    FileLock lock(path + QStringLiteral(".lock"), FileLock::Mode::Exclusive, kWriteLockWaitMs);
    if (!lock.isLocked()) {
        const QByteArray name = QFile::encodeName(path);
        if (lock.descriptor() < 0)
            std::fprintf(stderr, "%s: no lock file beside %s: writing without the lock\n",
                         program_invocation_short_name, name.constData());
        else
            std::fprintf(stderr, "%s: the lock of %s was held for %d s: writing without it\n",
                         program_invocation_short_name, name.constData(), kWriteLockWaitMs / 1000);
    }
    if (writeWithRebuilds(path, change))
        return true;
    AddAttributes(path, Attribute::Normal);
    return writeWithRebuilds(path, change);
}

} // namespace

void SetSettingsPause(SettingsPause pause)
{
    currentPause() = pause;
}

QString SettingsPathOf(const QString &installationFolder)
{
    return JoinPath(installationFolder, QStringLiteral("rudodo.ini"));
}

QString ReadSettingOnce(const QString &section, const QString &key, const QString &settingsPath)
{
    QString value;
    readOnce(section, key, settingsPath, value);
    return value;
}

QString ReadSetting(const QString &section, const QString &key, const QString &settingsPath)
{
    QString value;
    if (readOnce(section, key, settingsPath, value) == ReadOutcome::RetryWorth) {
        pauseFor(kRetryDelayMs);
        readOnce(section, key, settingsPath, value);
    }
    return value;
}

bool WriteSetting(const QString &section, const QString &key, const QString &value,
                  const QString &settingsPath)
{
    return WriteSettings({{section, key, value}}, settingsPath);
}

bool WriteSettings(const QList<SettingEntry> &entries, const QString &settingsPath)
{
    return changeSettings(
        [&entries](IniDocument &document) {
            for (const SettingEntry &entry : entries)
                setValue(document, entry.section, entry.key, entry.value);
        },
        settingsPath);
}

bool UpdateSetting(const QString &section, const QString &key,
                   const std::function<QString(const QString &current)> &change, const QString &settingsPath)
{
    return changeSettings(
        [&](IniDocument &document) {
            setValue(document, section, key, change(valueOf(document, section, key)));
        },
        settingsPath);
}

QString ReadSetting(const SettingKey &key, const QString &settingsPath)
{
    return ReadSetting(key.section, key.key(), settingsPath);
}

QString ReadSettingOnce(const SettingKey &key, const QString &settingsPath)
{
    return ReadSettingOnce(key.section, key.key(), settingsPath);
}

bool WriteSetting(const SettingKey &key, const QString &value, const QString &settingsPath)
{
    return WriteSetting(key.section, key.key(), value, settingsPath);
}

bool UpdateSetting(const SettingKey &key, const std::function<QString(const QString &current)> &change,
                   const QString &settingsPath)
{
    return UpdateSetting(key.section, key.key(), change, settingsPath);
}
