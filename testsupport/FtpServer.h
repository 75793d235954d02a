#pragma once

#include <QProcess>
#include <QString>

// A real FTP server for tests: pyftpdlib on 127.0.0.1 (Debian python3-pyftpdlib).

// Whether pyftpdlib can be run here.
bool FtpServerAvailable();

// Starts the server on a port the system hands it (written to `port`), serving `root` with
// write access to one user; true once it accepts connections. The server binds the port
// itself, so no other test's server can be met there.
bool StartFtpServer(QProcess &server, const QString &root, int &port, const QString &user,
                    const QString &password);

// A real FTP server with TLS: vsftpd on 127.0.0.1 with anonymous login and write access in
// "pub", TLS required for the login and every data connection, and data connections that
// must resume the control connection's TLS session (vsftpd's default require_ssl_reuse).
// `folder` receives its configuration, the served root ("root") and a certificate for
// 127.0.0.1 ("cert.pem", the authority a client must trust). vsftpd runs as root.
bool TlsFtpServerAvailable();
bool StartTlsFtpServer(QProcess &server, const QString &folder, int port);
