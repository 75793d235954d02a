/*
 * Runs pyftpdlib through python3 as a child process for tests that need an FTP server on the
 * loopback address. FtpServerAvailable checks that the module imports. StartFtpServer then
 * launches the server and polls its port.
 */
#include "FtpServer.h"

#include <QThread>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

bool FtpServerAvailable()
{
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
    return probe.waitForFinished(10000) && probe.exitCode() == 0;
}

bool StartFtpServer(QProcess &server, const QString &root, int port, const QString &user,
                    const QString &password)
{
    server.start(kPython, {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port), "-w", "-d",
                           root, "-u", user, "-P", password});
    if (!server.waitForStarted(5000))
        return false;
    // Up to 100 probes are made, each opening a TCP connection through bash's /dev/tcp with 100 ms
    // between tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QProcess probe;
        probe.start("bash", {"-c", QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1").arg(port)});
        if (probe.waitForFinished(2000) && probe.exitCode() == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}
