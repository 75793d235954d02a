#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

// Brings a timer's pass forward when the files it looks at change, instead of leaving the
// change waiting for the next tick: folders and files watched through inotify, a burst of
// changes reported once, a few milliseconds after it. The timers stay the mechanism (and
// the safety net for a missed notification, and where none arrive, as on network shares).
// RUDODO_REACT=0 in the environment switches the watching off (the timers alone remain).
class ChangeWatch : public QObject
{
    Q_OBJECT
public:
    // `paths` names what to watch; it is asked again after every change, so that files
    // that come and go (a replaced file, a new day's list) stay watched.
    ChangeWatch(std::function<QStringList()> paths, QObject *parent = nullptr);

    static bool isEnabled();

signals:
    void changed();

private:
    void rearm();

    std::function<QStringList()> m_paths;
    QFileSystemWatcher m_watcher;
    QTimer m_burst;
};
