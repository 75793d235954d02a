#pragma once

#include "daylist/ListRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FileLock;

// The day reception list: one Shift_JIS text file a day, "temp/<TODAY>.tmp" in the
// installation folder, shared with the ticket machine. Every program reads it whole,
// changes it as text and writes it back whole, under the lock keys of ListLock.h.

// The list of the day named by "TODAY" (read afresh on every call).
QString TodayListPath(const QString &installationFolder);

// The same, or nullopt when there is no day key: then there is no list of the day, and
// work on it waits until the station has settled the day.
std::optional<QString> DayListPathIfSettled(const QString &installationFolder);

// The whole file as bytes; nullopt when it is missing or cannot be read.
std::optional<QByteArray> LoadListText(const QString &listPath);

// Every line that splits into at least ten fields, in file order; lines with fewer
// fields are skipped. A missing list gives no records.
QList<ListRecord> ReadListRecords(const QString &listPath);

// Where one record stands in the loaded text.
struct RecordSpan
{
    qsizetype start = 0;
    qsizetype end = 0; // after the record's line end, or the end of the text
};

// The first line that begins with the record key (number, TAB, issue time, TAB).
// A last line without a line end is found too: the end of the text ends it.
std::optional<RecordSpan> FindRecord(const QByteArray &text, const QByteArray &keyText);

// The record's line as it stands in the text, without its line end.
QByteArray RecordLine(const QByteArray &text, const RecordSpan &span);

// The text with the record's line replaced by the rebuilt record (ten fields, CR LF);
// the bytes before and after it stay unchanged.
QByteArray ReplaceRecord(const QByteArray &text, const RecordSpan &span, const ListRecord &record);

// The text before the record joined to the text after its line end.
QByteArray RemoveRecord(const QByteArray &text, const RecordSpan &span);

// Replaces the list through a temporary file flushed to disk and renamed over it, so
// that a crash or a power cut leaves either the old or the new list whole.
bool StoreListText(const QString &listPath, const QByteArray &text);

// The lock a store of the list holds from its last look at the file to the rename that
// puts the new list in place ("list.lock" beside the list). Our own ticket issuer appends
// under it, so that no ticket lands in the file after the store has carried the appended
// lines over and before the new list replaces it. The lock dies with its holder.
std::unique_ptr<FileLock> LockListStores(const QString &listPath, int waitMs);

enum class StoreResult { Stored, ChangedMeanwhile, Failed };

// Stores `text`, made from the list as it was loaded (`loaded`), so that tickets the ticket
// machine appended since the load are kept: the machine appends without any lock, so
// just before the new list replaces the file the file is read again, and when the loaded
// text is still its beginning, the bytes that came after it are carried over to the end
// of the new list. ChangedMeanwhile when the file changed in any other way (the caller
// loads it again and redoes its change); nothing is stored then.
StoreResult StoreChangedList(const QString &listPath, const QByteArray &loaded, const QByteArray &text);

// Loads the list, lets `change` make the new text from the loaded one and stores it with
// StoreChangedList, loading and changing again when the file changed meanwhile. `change`
// returns nullopt to store nothing. A missing list is loaded as empty or gives ListMissing,
// as `missing` says; a list that cannot be read gives ListUnreadable and is never
// overwritten.
enum class UpdateResult { Stored, Unchanged, ListMissing, ListUnreadable, StoreFailed };
enum class MissingList { IsEmpty, IsAnError };
UpdateResult UpdateList(const QString &listPath, MissingList missing,
                        const std::function<std::optional<QByteArray>(const QByteArray &loaded)> &change);

// A list's text with every record handed to `change`, which may edit it; each record is
// written again whole, and lines that are not records are carried over as they are.
QByteArray RewriteRecords(const QByteArray &text, const std::function<void(ListRecord &record)> &change);

// Appends the record as one line.
bool AppendRecord(const QString &listPath, const ListRecord &record);

enum class RewriteResult { Stored, NotFound, ListMissing, StoreFailed };

// Loads the list, finds the record by its key, lets `change` edit it (returning false
// removes the record), and stores the list. The caller holds the list lock.
RewriteResult RewriteRecord(const QString &listPath, const QByteArray &keyText,
                            const std::function<bool(ListRecord &)> &change);
