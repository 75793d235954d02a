#pragma once

#include <QByteArray>
#include <QString>

// The note "hkcode.commit" that the station writes just before it stores a batch of
// operation codes in the day list, and deletes with the taken batch once the list is
// stored. A station that dies in between finds the note at its next pass and learns from
// the list whether the batch is in it already, so that no batch is applied twice.
class BatchJournal
{
public:
    explicit BatchJournal(QString installationFolder);

    // Notes that `batch` turns the list `before` into `after`; false when the note could not
    // be written (the batch must then not be stored).
    bool record(const QByteArray &batch, const QByteArray &before, const QByteArray &after) const;
    void clear() const;

    enum class Verdict {
        NoNote,     // nothing was interrupted
        OtherBatch, // the note is about another batch: it is of no use any more
        Applied,    // the list holds the batch: delete the batch without applying it
        NotApplied, // the list is as it was before the batch: apply it
        Unknown,    // the list is neither: the batch must be set aside, not applied
    };
    // What the note says of `batch` and of the list text as it is now. Tickets that the
    // ticket machine appended since are no obstacle: only the beginning of the list counts.
    Verdict examine(const QByteArray &batch, const QByteArray &listNow) const;

private:
    QString path() const;
    QString m_folder;
};
