/*
 * Reads, searches and rewrites the day reception list as raw bytes. TodayListPath names the file
 * from the "TODAY" setting, and LoadListText and ReadListRecords read it whole. The span helpers
 * (FindRecord, RecordLine, ReplaceRecord, RemoveRecord) work on that loaded text, and
 * StoreListText or AppendRecord write the result back. RewriteRecord chains them: load, find the
 * record by key, let the caller edit or drop it, then store the whole text. A missing or
 * unreadable file ends the call before anything is written.
 */
#include "ReceptionList.h"

#include "AtomicFile.h"
#include "IniRedWrt.h"
#include "PathResolver.h"

#include <QFile>

QString TodayListPath(const QString &installationFolder)
{
    // The day key is read anew on each call, so the path follows a change of day; the file is
    // <installationFolder>/temp/<TODAY>.tmp.
    const QString dayKey =
        ReadSetting(Section::User, QStringLiteral("TODAY"), SettingsPathOf(installationFolder));
    return ResolvePath(
        JoinPath(JoinPath(installationFolder, QStringLiteral("temp")), dayKey + QStringLiteral(".tmp")));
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
    // Splitting on '\n' leaves a '\r' on each part and an empty part after a final line end;
    // fromLine drops the '\r' and rejects parts with fewer than ten fields, so blank parts add no
    // record.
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
        // A match counts only at the start of a line. Because the key ends with a TAB, key
        // "12<TAB>…" never matches a line starting "123<TAB>"; a match inside another record's
        // field is skipped, and the search resumes one byte later.
        if (at != 0 && text[at - 1] != '\n')
            continue;
        const qsizetype newline = text.indexOf('\n', at);
        // The end includes the '\n', so removing the span also removes the line end; a last line
        // without one ends at the text size.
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

QByteArray RemoveRecord(const QByteArray &text, const RecordSpan &span)
{
    return text.left(span.start) + text.mid(span.end);
}

bool StoreListText(const QString &listPath, const QByteArray &text)
{
    return ReplaceFileAtomically(ResolvePath(listPath), text);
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
    const auto text = LoadListText(listPath);
    if (!text)
        return RewriteResult::ListMissing;
    const auto span = FindRecord(*text, keyText);
    if (!span)
        return RewriteResult::NotFound;
    // The line is rebuilt from the span of this load, so the edit works on the record as it stands
    // in the file now.
    auto record = ListRecord::fromLine(RecordLine(*text, *span));
    if (!record) // a short line under the key is left alone
        return RewriteResult::NotFound;
    const QByteArray changed =
        change(*record) ? ReplaceRecord(*text, *span, *record) : RemoveRecord(*text, *span);
    return StoreListText(listPath, changed) ? RewriteResult::Stored : RewriteResult::StoreFailed;
}
