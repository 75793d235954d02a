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
    // What the announcer does to the world; tests hand in their own.
    struct Services
    {
        // Says a sentence in the phonetic notation and returns when it has been said.
        std::function<void(const QString &phonetic)> speak;
        // Starts the chime (a wave file) and returns at once.
        std::function<void(const QString &path)> playChime;
        // Lets time pass with pending events running.
        std::function<void(int milliseconds)> wait;
    };

    // The real chime and waits around `speak`.
    static Services servicesSpeakingWith(std::function<void(const QString &phonetic)> speak);

    Announcer(QString installationFolder, Services services);

    // Arms the first look, 100 ms from now.
    void start();
    // One look: announces every request found, in ascending order, then arms the next look;
    // asks to end when it finds none.
    void scan();

    static const QString kDefaultPhrase;

signals:
    void finished();

private:
    // A file of the installation folder changed: a new talk request is taken at once.
    void takeNewRequests();
    QStringList pendingRequests();
    void announce(const QString &name);
    QString phrase();

    QString m_installationFolder;
    Services m_services;
    QTimer m_scanTimer;
    // Requests that could not be deleted: announcing them again and again would never end.
    QSet<QString> m_undeletable;
};
