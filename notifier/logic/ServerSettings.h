#pragma once

#include <QString>

// The hosts and domains the notifier talks to: the service's own, replaced entry by entry
// by "hkserver.ini" in the installation folder (Shift_JIS lines: a number 1–5 in the first
// four characters, one separator character, the value).
struct ServerSettings
{
    QString smtpHost;   // 1
    QString pop3Host;   // 2
    QString mailDomain; // 3
    QString ftpHost;    // 4
    QString webDomain;  // 5
};

ServerSettings LoadServerSettings(const QString &installationFolder);

// The service's own values with the entries of an "hkserver.ini" text applied.
ServerSettings ParseServerSettings(const QByteArray &fileBytes);
