#pragma once

#include <QProcess>
#include <QString>

// A real FTP server for tests: pyftpdlib on 127.0.0.1 (Debian python3-pyftpdlib).

// Whether pyftpdlib can be run here.
bool FtpServerAvailable();

// Starts the server on `port`, serving `root` with write access to one user; true once it
// accepts connections.
bool StartFtpServer(QProcess &server, const QString &root, int port, const QString &user,
                    const QString &password);
