#pragma once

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

// Appends one code as one line ending in CR LF (Shift_JIS); false when it could not.
bool AppendOperationCode(const QString &installationFolder, const QString &code);

// The taken file, locked while the object lives.
class TakenHandOver
{
public:
    // Takes "hkcode.taken" if an earlier pass left it, otherwise renames "hkcode.tmp" to it.
    // nullopt when there is nothing to take.
    static std::optional<TakenHandOver> take(const QString &installationFolder);

    TakenHandOver(TakenHandOver &&other) noexcept;
    TakenHandOver &operator=(TakenHandOver &&) = delete;
    ~TakenHandOver();

    // The lines of the file, line ends removed.
    QStringList lines() const;
    // Deletes the file once its codes are stored in the list.
    void remove();

private:
    explicit TakenHandOver(QString path);
    QString m_path;
    int m_fd = -1;
};
