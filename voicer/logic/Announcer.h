#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

// Works off the talk requests ("<number>.talk") of the installation folder: for each,
// in ascending order, the chime, the request deleted, the number spoken with the phrase
// of "CALL TALK", then a pause. Looks again 2 s after a batch and asks to end at the first
// look that finds no request.
class Announcer : public QObject
{
    Q_OBJECT
public:
    // `speak` says a sentence in the phonetic notation and returns when it has been said.
    Announcer(QString installationFolder, std::function<void(const QString &phonetic)> speak);

    // Arms the first look, 100 ms from now.
    void start();

    static const QString kDefaultPhrase;

signals:
    void finished();

private:
    void scan();
    // A file of the installation folder changed: a new talk request is taken at once.
    void takeNewRequests();
    QStringList pendingRequests();
    void announce(const QString &name);
    QString phrase();

    QString m_installationFolder;
    std::function<void(const QString &)> m_speak;
    QTimer m_scanTimer;
    // Requests that could not be deleted: announcing them again and again would never end.
    QSet<QString> m_undeletable;
};
