/*
 * Runs the installation's notifier as a child process with no display, and reports to the callback
 * given to start whether the run ended by itself. Three paths lead to the callback: the time-out
 * terminates, and then kills, the process; finished reports true only for a normal exit that was
 * not stopped; a failed start reports true. Each path stops the timer and takes the callback out
 * with std::exchange, so a start's callback fires at most once.
 */
#include "NotifierRun.h"

#include "files/PathResolver.h"

#include <QProcessEnvironment>

NotifierRun::NotifierRun(QString installationFolder, QObject *parent)
    : QObject(parent), m_folder(std::move(installationFolder))
{
    m_timeOut.setSingleShot(true);
    m_timeOut.setInterval(kTimeOutMs);
    connect(&m_timeOut, &QTimer::timeout, this, [this] {
        // Set before terminating, so that the finished handler sees a stopped run and reports
        // false, even when it runs inside waitForFinished.
        m_stopped = true;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    });
    connect(&m_process, &QProcess::finished, this, [this](int, QProcess::ExitStatus status) {
        m_timeOut.stop();
        const bool byItself = !m_stopped && status == QProcess::NormalExit;
        if (auto ended = std::exchange(m_ended, {}))
            ended(byItself);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Crashes and other errors are also followed by finished, which reports them; only a
        // failed start never gets there.
        if (error != QProcess::FailedToStart)
            return;
        m_timeOut.stop();
        if (auto ended = std::exchange(m_ended, {}))
            ended(true); // it never ran: nothing of it to settle
    });
}

void NotifierRun::start(std::function<void(bool endedByItself)> ended)
{
    m_ended = std::move(ended);
    // Reset on each start, so an earlier time-out does not mark this run as stopped.
    m_stopped = false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No screen: the notifier's run is unattended and says its failures in the day log.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folder);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(JoinPath(m_folder, QStringLiteral("notifier")), {QStringLiteral("-JRV")});
    m_timeOut.start();
}
