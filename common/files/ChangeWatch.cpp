/*
 * Turns file-system notifications for a caller-supplied list of paths into one changed() signal
 * per burst: each directoryChanged or fileChanged starts the single-shot burst timer unless it is
 * already running, and its timeout re-adds the paths before emitting. With the environment switch
 * off, the watcher is neither connected nor armed, so changed() is never emitted.
 */
#include "files/ChangeWatch.h"

#include <QFileInfo>

namespace {

// Long enough to take a burst of events (a rename, a write, a second rename) as one.
constexpr int kBurstMs = 5;

} // namespace

bool ChangeWatch::isEnabled()
{
    // Any value other than "0", an unset variable included, keeps watching on.
    return qEnvironmentVariable("RUDODO_REACT") != u"0";
}

ChangeWatch::ChangeWatch(std::function<QStringList()> paths, QObject *parent)
    : QObject(parent), m_paths(std::move(paths))
{
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstMs);
    connect(&m_burst, &QTimer::timeout, this, [this] {
        rearm();
        emit changed();
    });
    if (!isEnabled())
        return;
    const auto onChange = [this] {
        if (!m_burst.isActive())
            m_burst.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, onChange);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, onChange);
    rearm();
}

void ChangeWatch::rearm()
{
    if (!isEnabled())
        return;
    QStringList missing;
    // Paths that do not exist now are skipped, and a later rearm adds them once they appear; paths
    // already watched are left out, so addPaths only gets new ones.
    for (const QString &path : m_paths()) {
        if (QFileInfo::exists(path) && !m_watcher.files().contains(path) &&
            !m_watcher.directories().contains(path))
            missing << path;
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}
