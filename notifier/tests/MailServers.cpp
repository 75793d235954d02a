/*
 * Starts an SMTP server script and dovecot for POP3 on free local ports, both run as the user mail
 * through setpriv and both working on one Maildir under a fresh temporary folder. put() and
 * messages() reach that Maildir through the same script, also as mail, with JSON on standard input
 * and output. The constructor runs start() once and keeps its result for isRunning(). The
 * destructor stops both servers and removes the folder.
 */
#include "MailServers.h"

#include "LocalPorts.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <unistd.h>

namespace {

const QString kAccount = QStringLiteral("shop@zorvmail.test");

// Runs a command as the user "mail"; answers its standard output.
QByteArray runAsMail(const QStringList &command, const QByteArray &input = {})
{
    // setpriv switches the real and effective user and group to mail; closing standard input after
    // the input lets the script read to its end. Only standard output comes back, empty if the run
    // fails or outlasts 30 s.
    QProcess process;
    process.start(QStringLiteral("setpriv"),
                  QStringList{"--reuid=mail", "--regid=mail", "--init-groups"} + command);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

} // namespace

MailServers::MailServers(const QString &password)
{
    m_running = start(password);
}

MailServers::~MailServers()
{
    // Each server is asked to stop and killed after 3 s if it has not.
    for (QProcess *server : {&m_smtp, &m_pop3}) {
        server->terminate();
        if (!server->waitForFinished(3000)) {
            server->kill();
            server->waitForFinished(3000);
        }
    }
    // m_root stays empty when mkdtemp failed, so nothing is removed then.
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

QString MailServers::script() const
{
    return QStringLiteral(MAIL_SERVERS_SCRIPT);
}

bool MailServers::start(const QString &password)
{
    // mkdtemp replaces the XXXXXX in place, hence a writable QByteArray.
    QByteArray root = QDir::tempPath().toUtf8() + "/rudodo-mail-XXXXXX";
    if (!::mkdtemp(root.data())) {
        m_error = "no temporary folder";
        return false;
    }
    m_root = QString::fromUtf8(root);
    // Mode 0755, so the user mail can pass through to its own mail folder.
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString mailRoot = m_root + "/mail";
    const QString dove = m_root + "/dove";
    // The mail folder belongs to mail, so the SMTP script and dovecot, both running as mail, can
    // write it.
    QProcess::execute("install", {"-d", "-o", "mail", "-g", "mail", mailRoot});
    QDir().mkpath(dove);
    m_maildir = mailRoot + "/Maildir";
    m_smtpPort = FreeLocalPort();
    m_pop3Port = FreeLocalPort();

    QFile users(dove + "/users");
    users.open(QIODevice::WriteOnly);
    // One passwd-file line: account, {PLAIN} password, empty fields and mailRoot as home.
    users.write((kAccount + ":{PLAIN}" + password + "::::" + mailRoot + "::\n").toUtf8());
    users.close();
    QFile config(dove + "/dovecot.conf");
    config.open(QIODevice::WriteOnly);
    // .arg(dove, m_maildir) fills %1 and %2 and the next .arg the port as %3; "%u" is left for
    // dovecot, since QString::arg only replaces % followed by digits.
    config.write(
        QStringLiteral(
            "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = %1/run\nstate_dir = %1/state\n"
            "log_path = %1/dovecot.log\nssl = no\ndisable_plaintext_auth = no\n"
            "auth_mechanisms = plain login\nauth_failure_delay = 0\n"
            "mail_location = maildir:%2\nmail_uid = mail\nmail_gid = mail\n"
            "first_valid_uid = 8\nfirst_valid_gid = 8\n"
            "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n}\n"
            "userdb {\n  driver = passwd-file\n  args = username_format=%u %1/users\n}\n"
            "service pop3-login {\n  inet_listener pop3 {\n    port = %3\n  }\n}\n")
            .arg(dove, m_maildir)
            .arg(m_pop3Port)
            .toUtf8());
    config.close();

    m_smtp.start("setpriv", {"--reuid=mail", "--regid=mail", "--init-groups", "/usr/bin/python3", script(),
                             "smtp", m_maildir, QString::number(m_smtpPort), kAccount, password});
    m_pop3.start("/usr/sbin/dovecot", {"-F", "-c", dove + "/dovecot.conf"});
    // Each server must hold its own port: one that could not bind it is not taken for
    // another test's server answering there.
    if (!WaitUntilProcessListens(m_smtp.processId(), m_smtpPort, 15000) ||
        !WaitUntilProcessListens(m_pop3.processId(), m_pop3Port, 15000)) {
        // The error holds what both servers wrote to standard error.
        m_error = QString::fromUtf8(m_smtp.readAllStandardError() + m_pop3.readAllStandardError());
        return false;
    }
    runAsMail({"/usr/bin/python3", script(), "put", m_maildir}, "[]"); // the Maildir exists from now on
    return true;
}

void MailServers::put(const QJsonArray &messages)
{
    runAsMail({"/usr/bin/python3", script(), "put", m_maildir}, QJsonDocument(messages).toJson());
}

QJsonArray MailServers::messages()
{
    // An answer that is not a JSON array gives an empty array.
    return QJsonDocument::fromJson(runAsMail({"/usr/bin/python3", script(), "show", m_maildir})).array();
}
