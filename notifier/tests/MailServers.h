#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An SMTP server with AUTH (aiosmtpd) and a POP3 server (dovecot) on 127.0.0.1, sharing one
// Maildir, for the account "shop@zorvmail.test" with the given password. Both run as the
// user "mail" (dovecot refuses mail access as root) and stop with the object.
class MailServers
{
public:
    explicit MailServers(const QString &password);
    ~MailServers();

    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }
    int smtpPort() const { return m_smtpPort; }
    int pop3Port() const { return m_pop3Port; }

    // Puts messages straight into the mailbox: objects with "from", "subject", "date", "id".
    void put(const QJsonArray &messages);
    // Every message in the mailbox: "to", "from", "subject", "body" (decoded), "subject_raw",
    // "charset", "id".
    QJsonArray messages();

private:
    bool start(const QString &password);
    QString script() const;

    QString m_root;
    QString m_maildir;
    int m_smtpPort = 0;
    int m_pop3Port = 0;
    QProcess m_smtp;
    QProcess m_pop3;
    bool m_running = false;
    QString m_error;
};
