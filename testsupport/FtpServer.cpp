/*
 * Test helpers start FTP servers as child processes for the notifier's tests. One pair checks for
 * and starts a pyftpdlib server run by python3; the other pair does the same for a vsftpd server
 * that forces TLS on anonymous logins. Each starter returns false at the first step that fails,
 * and on success returns only after WaitUntilProcessListens has answered for the child and its
 * port. The pyftpdlib starter lets the system pick the port and reads it back from the server's
 * output into the caller's variable. The vsftpd starter is given its port and writes its folders,
 * certificate and configuration under the folder passed in.
 */
#include "FtpServer.h"

#include "LocalPorts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

bool FtpServerAvailable()
{
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
    // Counts as available only if python3 can import pyftpdlib within ten seconds.
    return probe.waitForFinished(10000) && probe.exitCode() == 0;
}

bool StartFtpServer(QProcess &server, const QString &root, int &port, const QString &user,
                    const QString &password)
{
    // Merged channels put the startup banner in the one buffer read below, whichever stream the
    // server writes it to.
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose; -w allows writes, and the single user and password get the
    // root folder.
    server.start(kPython, {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-w", "-d", root, "-u", user,
                           "-P", password});
    if (!server.waitForStarted(5000))
        return false;
    // It says where it listens: ">>> starting FTP server on 127.0.0.1:PORT, pid=… <<<".
    static const QRegularExpression started(
        QStringLiteral(">>> starting FTP server on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray said;
    QRegularExpressionMatch match;
    const QDeadlineTimer deadline(10000);
    // Reads output in 100 ms steps until the banner matches, ten seconds pass or the server exits.
    // All output so far is matched each time, so a banner split across two reads is still found.
    while (!(match = started.match(QString::fromUtf8(said))).hasMatch() && !deadline.hasExpired() &&
           server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        said += server.readAll();
    }
    if (!match.hasMatch())
        return false;
    // The port parsed from the banner replaces the value the caller passed in.
    port = match.captured(1).toInt();
    return WaitUntilProcessListens(server.processId(), port);
}

bool TlsFtpServerAvailable()
{
    // Requires running as root, the vsftpd binary and an ftp account, all of which the starter
    // below uses.
    return ::geteuid() == 0 && QFileInfo::exists("/usr/sbin/vsftpd") && ::getpwnam("ftp") != nullptr;
}

bool StartTlsFtpServer(QProcess &server, const QString &folder, int port)
{
    const QDir dir(folder);
    // The anonymous root must not be writable by the anonymous user; its "pub" is.
    if (!dir.mkpath("root/pub") || !dir.mkpath("empty"))
        return false;
    const passwd *ftpUser = ::getpwnam("ftp");
    // pub is handed to the ftp account so anonymous uploads can write there.
    if (!ftpUser ||
        ::chown(QFile::encodeName(dir.filePath("root/pub")).constData(), ftpUser->pw_uid, -1) != 0)
        return false;
    // root gets mode 755, so only its owner may write to it.
    QFile::setPermissions(dir.filePath("root"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                    QFile::ExeGroup);
    // Group and others may pass through the folder so the server can reach root inside it.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ExeOther | QFile::ExeGroup);
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile config(dir.filePath("vsftpd.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    // background=NO keeps vsftpd in the foreground as this QProcess's child. The force_anon
    // settings demand TLS for both login and data, and anonymous users may upload, create folders
    // and change files.
    config.write(QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                                "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
                                "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                                "anon_other_write_enable=YES\nanon_umask=022\nno_anon_password=YES\n"
                                "anon_root=%2\nsecure_chroot_dir=%3\n"
                                "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
                                "force_anon_data_ssl=YES\nrequire_ssl_reuse=YES\n"
                                "rsa_cert_file=%4\nrsa_private_key_file=%5\n"
                                "pasv_enable=YES\n"
                                "seccomp_sandbox=NO\nxferlog_enable=YES\nvsftpd_log_file=%6\n"
                                "log_ftp_protocol=YES\n")
                     .arg(port)
                     .arg(dir.filePath("root"), dir.filePath("empty"), dir.filePath("cert.pem"),
                          dir.filePath("key.pem"))
                     .arg(dir.filePath("vsftpd.log"))
                     .toUtf8());
    config.close();
    server.start("/usr/sbin/vsftpd", {dir.filePath("vsftpd.conf")});
    if (!server.waitForStarted(5000))
        return false;
    return WaitUntilProcessListens(server.processId(), port);
}
