/*
 * Reads and rewrites the day reception list as whole byte text, while the ticket machine may
 * append to it without any lock. UpdateList is the main write path: it loads the file, lets the
 * caller build new text from it, and passes both to StoreChangedList. StoreChangedList holds
 * "list.lock", re-reads the file just before the atomic replace, and carries over the bytes
 * appended since the load. If the file changed in any other way, the round is redone, up to ten
 * times. RewriteRecord and the span helpers build single-record edits on top of UpdateList.
 */
#include "daylist/ReceptionList.h"

#include "files/AtomicFile.h"
#include "files/FileLock.h"
#include "files/PathResolver.h"
#include "settings/IniRedWrt.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString listPathOf(const QString &installationFolder, const QString &dayKey)
{
    return ResolvePath(
        JoinPath(JoinPath(installationFolder, QStringLiteral("temp")), dayKey + QStringLiteral(".tmp")));
}

} // namespace

QString TodayListPath(const QString &installationFolder)
{
    return listPathOf(installationFolder, ReadSetting(Key::User::Today, SettingsPathOf(installationFolder)));
}

std::optional<QString> DayListPathIfSettled(const QString &installationFolder)
{
    // One read of the day key serves both the question and the path.
    const QString dayKey = ReadSetting(Key::User::Today, SettingsPathOf(installationFolder));
    // A key of only blanks also counts as no day.
    if (dayKey.trimmed().isEmpty())
        return std::nullopt;
    return listPathOf(installationFolder, dayKey);
}

std::optional<QByteArray> LoadListText(const QString &listPath)
{
    QByteArray bytes;
    if (ReadWholeFile(ResolvePath(listPath), bytes) != ReadResult::Ok)
        return std::nullopt;
    return bytes;
}

QList<ListRecord> ReadListRecords(const QString &listPath)
{
    QList<ListRecord> records;
    const auto text = LoadListText(listPath);
    if (!text)
        return records;
    // As with every reader: fromLine drops the '\r', and empty or short parts give no record.
    for (const QByteArray &line : text->split('\n')) {
        if (auto record = ListRecord::fromLine(line))
            records.append(std::move(*record));
    }
    return records;
}

std::optional<RecordSpan> FindRecord(const QByteArray &text, const QByteArray &keyText)
{
    if (keyText.isEmpty())
        return std::nullopt;
    for (qsizetype at = text.indexOf(keyText); at >= 0; at = text.indexOf(keyText, at + 1)) {
        // A match counts only at a line start, so a key found inside a field of another record is
        // passed over.
        if (at != 0 && text[at - 1] != '\n')
            continue;
        const qsizetype newline = text.indexOf('\n', at);
        return RecordSpan{at, newline < 0 ? text.size() : newline + 1};
    }
    return std::nullopt;
}

QByteArray RecordLine(const QByteArray &text, const RecordSpan &span)
{
    QByteArray line = text.mid(span.start, span.end - span.start);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray ReplaceRecord(const QByteArray &text, const RecordSpan &span, const ListRecord &record)
{
    return text.left(span.start) + record.toLine() + text.mid(span.end);
}

QByteArray RewriteRecords(const QByteArray &text, const std::function<void(ListRecord &record)> &change)
{
    QByteArray rewritten;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray &line = lines[index];
        QByteArray content = line;
        if (content.endsWith('\r'))
            content.chop(1);
        auto record = ListRecord::fromLine(content);
        if (!record) {
            // A part that is not a record gets its '\n' back, except the last part. A text ending
            // in '\n' (empty last part) or without a final line end therefore keeps its ending.
            // Record lines are always rewritten with CR LF.
            rewritten += index == lines.size() - 1 ? line : line + '\n';
            continue;
        }
        change(*record);
        rewritten += record->toLine();
    }
    return rewritten;
}

QByteArray RemoveRecord(const QByteArray &text, const RecordSpan &span)
{
    return text.left(span.start) + text.mid(span.end);
}

bool StoreListText(const QString &listPath, const QByteArray &text)
{
    return ReplaceFileAtomically(ResolvePath(listPath), text);
}

std::unique_ptr<FileLock> LockListStores(const QString &listPath, int waitMs)
{
    // The lock file sits in the folder of the file that the replace actually writes, the
    // ReplacementTarget of the resolved path.
    const QString folder = QFileInfo(ReplacementTarget(ResolvePath(listPath))).absolutePath();
    return std::make_unique<FileLock>(JoinPath(folder, QStringLiteral("list.lock")),
                                      FileLock::Mode::Exclusive, waitMs);
}

StoreResult StoreChangedList(const QString &listPath, const QByteArray &loaded, const QByteArray &text)
{
    // An issuer holds the lock for one append; one that hangs must not stop the station's
    // work, so after a while the store goes on without it.
    constexpr int kStoreLockWaitMs = 2000;
    const QString path = ResolvePath(listPath);
    const auto storeLock = LockListStores(path, kStoreLockWaitMs);
    // carriedUpTo marks how much of the current file the new text already covers. It starts at the
    // loaded size and moves to the file size after each carry, so if the replace calls
    // carryAppended more than once, no byte is carried twice.
    qsizetype carriedUpTo = loaded.size();
    bool changedMeanwhile = false;
    const auto carryAppended = [&]() -> std::optional<QByteArray> {
        QByteArray current;
        const ReadResult result = ReadWholeFile(path, current);
        // A list missing both at load and now has nothing to carry.
        if (result == ReadResult::Missing && loaded.isEmpty())
            return QByteArray();
        // A load that ended inside a line (the machine was writing it) cannot take the
        // rest of that line after a changed text: load again instead.
        const bool lineCutAtLoad =
            !loaded.isEmpty() && !loaded.endsWith('\n') && current.size() > loaded.size();
        // Example: 500 bytes were loaded, ending in '\n', and the file now holds 620 bytes that
        // begin with those 500; the 120 new bytes go to the end of the new text. A different
        // beginning, or a file shorter than what was already carried, means someone else rewrote
        // it.
        if (result != ReadResult::Ok || !current.startsWith(loaded) || current.size() < carriedUpTo ||
            lineCutAtLoad) {
            changedMeanwhile = true;
            return std::nullopt;
        }
        QByteArray appended = current.mid(carriedUpTo);
        carriedUpTo = current.size();
        return appended;
    };
    if (ReplaceFileAtomically(path, text, carryAppended))
        return StoreResult::Stored;
    // ChangedMeanwhile only when the carry step flagged it; any other failure of the replace is
    // Failed.
    return changedMeanwhile ? StoreResult::ChangedMeanwhile : StoreResult::Failed;
}

UpdateResult UpdateList(const QString &listPath, MissingList missing,
                        const std::function<std::optional<QByteArray>(const QByteArray &loaded)> &change)
{
    // Each round is short; only a file that another party rewrites again and again
    // needs more than one or two.
    constexpr int kRounds = 10;
    const QString path = ResolvePath(listPath);
    for (int round = 0; round < kRounds; ++round) {
        QByteArray loaded;
        const ReadResult result = ReadWholeFile(path, loaded);
        // An unreadable list ends the update before `change` runs, so it is never overwritten.
        if (result == ReadResult::Failed)
            return UpdateResult::ListUnreadable;
        if (result == ReadResult::Missing && missing == MissingList::IsAnError)
            return UpdateResult::ListMissing;
        const std::optional<QByteArray> changed = change(loaded);
        // Returning nullopt from `change` ends the update at once, with nothing stored.
        if (!changed)
            return UpdateResult::Unchanged;
        switch (StoreChangedList(path, loaded, *changed)) {
        case StoreResult::Stored:
            return UpdateResult::Stored;
        case StoreResult::Failed:
            return UpdateResult::StoreFailed;
        case StoreResult::ChangedMeanwhile:
            // The loop reloads the file and runs `change` again on the fresh text. `change` must
            // therefore give a correct result when it is called repeatedly.
            break;
        }
    }
    // Reached only after ten rounds in which the file changed each time.
    return UpdateResult::StoreFailed;
}

bool AppendRecord(const QString &listPath, const ListRecord &record)
{
    QFile file(ResolvePath(listPath));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    QByteArray line = record.toLine();
    // A last line without its line end keeps its own line.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n")
        line.prepend("\r\n");
    return file.seek(file.size()) && file.write(line) == line.size();
}

RewriteResult RewriteRecord(const QString &listPath, const QByteArray &keyText,
                            const std::function<bool(ListRecord &)> &change)
{
    const UpdateResult result = UpdateList(
        listPath, MissingList::IsAnError, [&](const QByteArray &text) -> std::optional<QByteArray> {
            const auto span = FindRecord(text, keyText);
            if (!span)
                return std::nullopt;
            auto record = ListRecord::fromLine(RecordLine(text, *span));
            if (!record) // a short line under the key is left alone
                return std::nullopt;
            return change(*record) ? ReplaceRecord(text, *span, *record) : RemoveRecord(text, *span);
        });
    switch (result) {
    case UpdateResult::Stored:
        return RewriteResult::Stored;
    case UpdateResult::Unchanged: // the change gives up only when there is no record to change
        return RewriteResult::NotFound;
    case UpdateResult::ListMissing:
    case UpdateResult::ListUnreadable:
        // Missing and unreadable lists both come back as ListMissing.
        return RewriteResult::ListMissing;
    case UpdateResult::StoreFailed:
        break;
    }
    return RewriteResult::StoreFailed;
}
