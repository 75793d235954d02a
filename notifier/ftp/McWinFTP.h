#pragma once

#include "FTPFile.h"
#include "FtpListing.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A small FTP client over libcurl: one connection to one host, kept open between the
// operations of a session. Every failure is reported through the error handler as a
// number and a Japanese text (the numbers of the Windows Internet functions the notifier
// was first written for: 12029 cannot connect, 12007 name not resolved, 12002 time-out,
// 12014 / 12015 login refused, 12030 connection lost, 12157 no TLS, 12045 certificate not
// trusted, 12003 a refusal of the server with its last response line or libcurl's account).
class McWinFTP
{
public:
    using ErrorHandler = std::function<void(long ErrNumber, const QString &ErrString)>;

    explicit McWinFTP(ErrorHandler FTPFrr);
    ~McWinFTP();
    McWinFTP(const McWinFTP &) = delete;
    McWinFTP &operator=(const McWinFTP &) = delete;

    FTPFile RemoteFile;

    QString RemoteHost;
    QString User; // empty: anonymous
    QString Password;
    bool PassiveFlag = true;
    // Whether the login must go through TLS (AUTH TLS); otherwise TLS where offered.
    bool TlsRequired = true;
    // The control port: a value outside 21–60000 becomes 21.
    int Inet_FtpPort() const { return m_port; }
    void setInet_FtpPort(int port) { m_port = port >= 21 && port <= 60000 ? port : 21; }
    QString CurDir() const { return m_currentDirectory; }
    bool setCurDir(const QString &directory);

    bool OpenSession();
    void CloseSession();
    bool isOpen() const { return m_open; }
    // nTransfer 1: ASCII, otherwise binary.
    bool PutFile(const QString &szLocalFile, const QString &szRemoteFile, int nTransfer);
    bool GetFile(const QString &szRemoteFile, const QString &szLocalFile, bool bFailExists, int nTransfer);
    bool RenameFile(const QString &szExistFile, const QString &szNewFile);
    bool DeleteFile(const QString &szRemoteFile);
    bool CreateDir(const QString &szRemoteDir);
    bool RemoveDir(const QString &szRemoteDir);
    // Every entry of the current remote folder, in the server's order (MLSD where the
    // server has it, else the "ls -l" lines of LIST). FindFile/NextFile walk it.
    bool FindFile(const QString &szSearchString);
    bool NextFile();

    // Whether a name is transferred as text (".cgi", ".ini", ".txt", ".new", ".mas", ".htm").
    static bool IsTextTransferName(const QString &name);

private:
    // The easy handle of the session, cleaned up with it (the type stays libcurl's).
    struct CurlHandleDeleter
    {
        void operator()(void *handle) const;
    };
    QString url(const QString &remotePath) const;
    // The handle, its options reset, pointed at a remote path of the current folder.
    void *prepare(const QString &remotePath);
    bool perform(void *curl);
    bool commands(const QStringList &commands);
    void fail(long code);
    // libcurl's account of the last failure.
    QString curlText(long code) const;

    ErrorHandler m_error;
    std::unique_ptr<void, CurlHandleDeleter> m_curl;
    int m_port = 21;
    bool m_open = false;
    QString m_currentDirectory = QStringLiteral("/");
    QString m_lastResponse;
    char m_errorBuffer[256] = {}; // CURL_ERROR_SIZE
    QList<FTPFile> m_found;
    qsizetype m_foundAt = 0;
};
