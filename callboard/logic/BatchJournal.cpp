/*
 * Keeps a crash note beside the day list so that a batch of codes is not applied twice. `record`
 * writes three lines through an atomic replace: "batch" with the SHA-256 hex digest of the batch,
 * and "before" and "after" with "<size> <digest>" fingerprints of the list text. `examine` reads
 * the note back, first checks that it names the same batch, and then compares the list's current
 * beginning against the "after" fingerprint and then the "before" fingerprint. `clear` deletes the
 * note.
 */
#include "BatchJournal.h"

#include "files/AtomicFile.h"
#include "files/PathResolver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

namespace {

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// "<size> <digest>" of a text.
QByteArray fingerprint(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size()) + ' ' + digest(bytes);
}

// Splits the fingerprint into a size and a digest and hashes only the text's first `size` bytes,
// so bytes appended later do not matter. For example, with "10 <digest>" and a 15-byte text, only
// the first 10 bytes are hashed. A malformed fingerprint, or a text shorter than the size, gives
// false.
bool startsWithFingerprinted(const QByteArray &text, const QByteArray &print)
{
    const QList<QByteArray> parts = print.split(' ');
    if (parts.size() != 2)
        return false;
    bool ok = false;
    const qsizetype size = parts[0].toLongLong(&ok);
    return ok && size <= text.size() && digest(text.left(size)) == parts[1];
}

} // namespace

BatchJournal::BatchJournal(QString installationFolder) : m_folder(std::move(installationFolder)) {}

QString BatchJournal::path() const
{
    return ResolvePath(JoinPath(m_folder, QStringLiteral("hkcode.commit")));
}

bool BatchJournal::record(const QByteArray &batch, const QByteArray &before, const QByteArray &after) const
{
    const QByteArray note =
        "batch " + digest(batch) + "\nbefore " + fingerprint(before) + "\nafter " + fingerprint(after) + "\n";
    return ReplaceFileAtomically(path(), note);
}

void BatchJournal::clear() const
{
    QFile::remove(path());
}

BatchJournal::Verdict BatchJournal::examine(const QByteArray &batch, const QByteArray &listNow) const
{
    QByteArray note;
    // A missing note means no pass was cut short. Lines with unknown names, and the empty piece
    // after the final "\n", match no name and are skipped.
    if (ReadWholeFile(path(), note) == ReadResult::Missing)
        return Verdict::NoNote;
    QByteArray batchDigest, before, after;
    for (const QByteArray &line : note.split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray name = line.left(blank);
        const QByteArray value = line.mid(blank + 1);
        if (name == "batch")
            batchDigest = value;
        else if (name == "before")
            before = value;
        else if (name == "after")
            after = value;
    }
    if (batchDigest != digest(batch))
        return Verdict::OtherBatch;
    // "after" is tested before "before": when a batch changed nothing, both fingerprints match,
    // and the verdict is Applied.
    if (startsWithFingerprinted(listNow, after))
        return Verdict::Applied;
    if (startsWithFingerprinted(listNow, before))
        return Verdict::NotApplied;
    return Verdict::Unknown;
}
