#pragma once

#include "MailResult.h"
#include "NotifierContext.h"

#include <QString>
#include <QStringList>

#include <variant>

// The mail library the notifier sends and receives with: one complete exchange with the
// server per call, nothing kept between calls. SMTP and POP3 through libcurl, messages and
// headers through GMime.

// `server` is host, TAB, port, and TAB and the TLS rule (TlsRuleField): "plain" lets a
// login go out in clear where the server offers no TLS, "tls" requires TLS (STARTTLS, or
// TLS from the start on ports 465 and 995). Without a rule, TLS is required unless the
// server is on this computer.

// Sends one mail. `server` is as above (an empty port is 25); `recipients` one
// address, or address, TAB, "bcc", TAB, blind-copy address; `senderAndLogin` the sender
// address, TAB, login name, ":", password; `attachments` must be empty. Answers an empty
// text when the server accepted the mail, otherwise an error text. `senderName` (the
// shop's name) is the From header's display name. The subject and that name go out as
// encoded words in the B form.
QString SendMail(const QString &server, const QString &recipients, const QString &senderAndLogin,
                 const QString &subject, const QString &body, const QString &attachments,
                 const QString &senderName = QString());

// One POP3 command, "LIST" or "DELE " followed by a message number. "LIST" answers one
// text per message in mailbox order: "Subject: " + the decoded subject, TAB, "From: " +
// the sender's address, TAB, "Date: " + the date as local "yyyy/mm/dd hh:nn:ss". A failure
// answers a text holding "cant connect server", "error" or "-err"; a deletion answers "+OK"
// only once the server has answered the session's QUIT, when the message is really gone.
using RcvMailResult = std::variant<QStringList, QString>;
RcvMailResult RcvMail(const QString &server, const QString &account, const QString &password,
                      const QString &command, const QString &workingFolder);

// Whether the text is exactly one plain mail address (no display name, no group, no blank,
// TAB or line end): the only form the notifier writes into the day list or mails to.
bool IsPlainMailAddress(const QString &text);

// The same exchanges with a typed result, as the notifier's logic sees them; the texts above
// are their text form.
MailResult SendOneMail(const QString &server, const QString &recipients, const QString &senderAndLogin,
                       const QString &subject, const QString &body, const QString &senderName);
// "LIST" answers the listing entries; "DELE n" answers MailResult() once the deletion is
// confirmed.
std::variant<QStringList, MailResult> ReceiveMail(const QString &server, const QString &account,
                                                  const QString &password, const QString &command);

// This library as the notifier's logic reaches it.
MailService MailLibraryService();
