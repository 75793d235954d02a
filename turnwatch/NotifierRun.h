#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <functional>

// "notifier -JRV" of the installation, run without a screen so that it asks nobody, and
// stopped when it has not ended within the time-out.
class NotifierRun : public QObject
{
    Q_OBJECT
public:
    explicit NotifierRun(QString installationFolder, QObject *parent = nullptr);

    static constexpr int kTimeOutMs = 180000;

    void start(std::function<void(bool endedByItself)> ended);

private:
    QString m_folder;
    QProcess m_process;
    QTimer m_timeOut;
    std::function<void(bool)> m_ended;
    bool m_stopped = false;
};
