#pragma once

#include <QString>

// Values of the notice service the notifier works with: its hosts, its domains and how
// the account passwords are made. They belong to the service, not to a shop; a shop's
// installation can point the notifier elsewhere with "hkserver.ini" (ServerSettings.h).
namespace ServiceValues {

inline const QString SmtpHost = QStringLiteral("smtp.zorvmail.jp");
inline const QString Pop3Host = QStringLiteral("pop.zorvmail.jp");
inline const QString MailDomain = QStringLiteral("zorvmail.jp");
inline const QString FtpHost = QStringLiteral("ftp.zorvweb.jp");
inline const QString WebDomain = QStringLiteral("zorvweb.jp");

// A host text that holds this word is one of the service's own hosts: its passwords begin
// with the lower-case prefix, those of every other host with the upper-case one.
inline const QString ProviderWord = QStringLiteral("zorvmail");
inline const QString PasswordPrefixOwnHost = QStringLiteral("zv");
inline const QString PasswordPrefixOtherHost = QStringLiteral("Zv");

// The web account's FTP password: this prefix and the last six characters of "FTP CODE".
inline const QString FtpPasswordPrefix = QStringLiteral("zw");

} // namespace ServiceValues
