#pragma once

#include "MailResult.h"
#include "ServerSettings.h"
#include "TlsRule.h"
#include "daylist/ListLock.h"
#include "platform/MessagePrompt.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

// The mail library as the notifier's logic sees it (the real one is MailLibrary.h).
struct MailService
{
    // `senderName` is the display name of the From header (the shop's name).
    std::function<MailResult(const QString &server, const QString &recipients, const QString &senderAndLogin,
                             const QString &subject, const QString &body, const QString &senderName)>
        sendMail;
    // "LIST" answers the listing entries, "DELE n" an outcome.
    std::function<std::variant<QStringList, MailResult>(const QString &server, const QString &account,
                                                        const QString &password, const QString &command)>
        rcvMail;
    std::function<bool(const QString &text)> isPlainAddress;
};

// What one run of the notifier works with. Tests hand in their own clock, waits and
// message boxes.

// What a run of the web job publishes: the status page when it is due, the page turned
// into the end-of-reception page ("-JWEND"), or that page with the web test's messages.
enum class WebRun { StatusPage, EndOfDay, Test };

struct NotifierContext
{
    QString installationFolder;
    ServerSettings servers;
    MailService mail;
    MessagePrompt *prompt = nullptr;
    std::function<QDateTime()> now;
    LockWaiter waiter;
    // Lets time pass with pending events running (the pauses of the mail test).
    std::function<void(int milliseconds)> pause;
    // The web job (status page, upload, news and server settings); true when the page went up.
    std::function<bool(WebRun run)> webJob;

    QString settingsPath() const;
    Settings settings() const { return Settings(settingsPath()); }
    void writeSetting(const SettingKey &key, const QString &value) const;
    void log(const QString &message) const;
    // Whether a login to `host` must go through TLS ("PLAIN LOGIN" of [NOTIFIER]).
    TlsRule tlsRuleFor(const QString &host) const;
    // A mail server text for the mail library: host, TAB, port, TAB, the TLS rule.
    QString mailServerText(const QString &host, const QString &port) const;

    // A mail, a mailbox exchange or the page upload of this run failed: the exit status says so.
    void noteFailure() const { ++failures; }
    mutable int failures = 0;
};
