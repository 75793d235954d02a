#pragma once

#include <QString>

#include <optional>

// The one job of a notifier start, chosen by its command line (switches are case-sensitive
// substring tests, so "-JSD -JFTP" holds both).
enum class NotifierJob {
    ReceiveAndNotify, // "-JRV": registrations by mail, approach notices, then the web page
    WebPage,          // "-JFTP"
    MailTest,         // "-JSD"
    EndOfDayPage,     // "-JWEND"
    WebTest,          // "-JWEB"
};

// The job to run, or nullopt when the start is refused: no switch, or the credentials the
// switches need are missing (mail modes: USER ID and USER CODE; web modes: FTP USER and
// FTP CODE; the web test needs neither). The dispatch order decides between switches.
std::optional<NotifierJob> ChooseJob(const QString &commandLine, const QString &settingsPath);
