#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The hand-over file "hkcode.tmp": the keypad and the scanner append operation codes,
// the station takes the file and applies them.
//
// Taking the file renames it to "hkcode.taken" before it is read, so that a code appended
// meanwhile lands in a new "hkcode.tmp" and waits for the next tick. Writers append under
// an advisory lock and make sure that the file they hold is still "hkcode.tmp" once they
// have the lock; the reader holds the same lock from reading to deleting, so no line can
// slip into a file that is about to be deleted.

QString HandOverPath(const QString &installationFolder);
QString TakenHandOverPath(const QString &installationFolder);

// Whether codes wait: "hkcode.tmp" or a taken file of an earlier pass is there (whatever
// kind of entry: one that cannot be read is set aside when taken).
bool HandOverPending(const QString &installationFolder);

// Appends one code as one line ending in CR LF (Shift_JIS); false when it could not.
bool AppendOperationCode(const QString &installationFolder, const QString &code);

// The taken file, locked while the object lives.
class TakenHandOver
{
public:
    // Takes "hkcode.taken" if an earlier pass left it, otherwise renames "hkcode.tmp" to it,
    // and reads it. nullopt when there is nothing to take. An entry that is not a file or
    // cannot be read is set aside (renamed with the time and reported on stderr), so that
    // it never holds back the codes that follow.
    static std::optional<TakenHandOver> take(const QString &installationFolder);

    TakenHandOver(TakenHandOver &&other) noexcept;
    TakenHandOver &operator=(TakenHandOver &&) = delete;
    ~TakenHandOver();

    // The lines of the file, line ends removed.
    QStringList lines() const;
    // The file as it was read when taken.
    const QByteArray &bytes() const { return m_bytes; }
    // Deletes the file once its codes are stored in the list.
    void remove();
    // Renames the file out of the way, with the time in its name, and reports it on stderr.
    void setAside();
    // The same for codes handed over on another day ("….another-day-<time>").
    void setAsideAsOfAnotherDay();

private:
    explicit TakenHandOver(QString path);
    bool readContent();

    QString m_path;
    int m_fd = -1;
    QByteArray m_bytes;
};
