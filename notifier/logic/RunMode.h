#pragma once

#include <QString>

#include <optional>

// The one job of a notifier start, chosen by its command line (switches are case-sensitive
// substring tests, so "-JSD -JFTP" holds both).
enum class NotifierJob {
    ReceiveAndNotify,   // "-JRV": registrations by mail, approach notices, then the web page
    WebPage,            // "-JFTP"
    MailConnectionTest, // "-JSD"
    EndOfDayPage,       // "-JWEND"
    WebTest,            // "-JWEB"
};

// The job to run, or nullopt when the start is refused: no switch, or the credentials the
// switches need are missing (mail modes: USER ID and USER CODE; web modes: FTP USER and
// FTP CODE; the web test needs neither). The dispatch order decides between switches.
std::optional<NotifierJob> ChooseJob(const QString &commandLine, const QString &settingsPath);

// Why ChooseJob refused the start, in Japanese for the day log and stderr; empty when a
// job was chosen.
QString WhyNoJob(const QString &commandLine, const QString &settingsPath);

// The notifier's exit status, which the programs that start it read.
namespace NotifierExit {
constexpr int Done = 0;        // the job ran (or there was nothing to do)
constexpr int CannotStart = 1; // the installation folder cannot be written
constexpr int JobFailed = 2;   // a mail, a mailbox or the page upload failed
constexpr int NotSetUp = 3;    // no switch, or the service of the switch is not set up
constexpr int Interrupted = 4; // ended by a signal before the job was done
} // namespace NotifierExit
