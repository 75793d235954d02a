#pragma once

#include "McWinFTP.h"
#include "NotifierContext.h"

#include <QList>

// The notifier's FTP session on the web host: open from the settings, the remote folder's
// listing, an upload under a temporary name rotated into place, and downloads of files
// that changed on the server.
class FtpSession
{
public:
    explicit FtpSession(const NotifierContext &context);

    bool openFtpSession();
    void listRemoteFiles();
    bool uploadFile(const QString &localFolder, const QString &name);
    bool finishUpload(const QString &name, const QString &temporaryName);
    bool downloadIfChanged(const QString &name);
    bool fetchServerSettings();
    void fetchNews();
    void closeSession();

    // The latest failure: number, "/", text.
    const QString &lastFtpError() const { return m_lastFtpError; }

    struct Listed
    {
        QString name;
        quint64 size = 0;
        QString time; // "yyyy/mm/dd hh:nn", the server's time
    };
    const QList<Listed> &remoteFiles() const { return m_files; }

private:
    const Listed *listed(const QString &name) const;

    const NotifierContext &m_context;
    QString m_lastFtpError;
    McWinFTP m_ftp;
    // Every entry of the remote folder (not only the first 21: an upload into a fuller
    // folder would never find its temporary file).
    QList<Listed> m_files;
    QList<Listed> m_folders;
};
