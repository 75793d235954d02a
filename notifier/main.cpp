/*
 * Sets up libcurl, a Qt application (a core one when there is no display) and a NotifierContext
 * wired to the mail library, the system clock, the event-loop lock waiter and the web job. It then
 * claims the single-instance lock, clears the lock settings, picks a prompt and runs the job
 * chosen from the command line inside the event loop. The exit status tells apart a start that
 * failed, an interrupted job, a job with failures and a finished run. Slock is written back to "0"
 * at the end, also when no job was chosen.
 */
#include "CurlLibrary.h"
#include "HeadlessPrompt.h"
#include "MailLibrary.h"
#include "NotifierContext.h"
#include "NotifierJobs.h"
#include "RunMode.h"
#include "ServerSettings.h"
#include "WebJob.h"
#include "gui/QtMessagePrompt.h"
#include "platform/Clock.h"
#include "platform/ProgramStart.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("お知らせメール/Web");

} // namespace

// The notifier: one mail or web job per start, chosen by a switch of its command line;
// then it ends.
int main(int argc, char **argv)
{
    // The CurlLibrary lives until main returns, so libcurl's global release comes after the last
    // exchange.
    const CurlLibrary curl;
    if (!curl.ready()) {
        std::fprintf(stderr, "notifier: libcurl could not be set up\n");
        return NotifierExit::CannotStart;
    }
    const QString installationFolder = InstallationFolderOfExecutable();
    const bool headless = RunsWithoutDisplay();
    // The core application is made without a display, since a QApplication needs one; the prompt
    // choice below follows the same flag.
    std::unique_ptr<QCoreApplication> application;
    if (headless)
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    UseJapaneseQtTexts();

    NotifierContext context;
    context.installationFolder = installationFolder;
    context.servers = LoadServerSettings(installationFolder);
    context.mail = MailLibraryService();
    context.now = [] { return Clock::system().now(); };
    context.waiter = LockWaiter::eventLoop();
    context.pause = [](int milliseconds) { Clock::system().wait(milliseconds); };
    // The lambda holds context by reference; context lives until main returns, so the reference
    // stays valid for every job run.
    context.webJob = [&context](WebRun run) { return RunWebJob(context, run); };

    // A refused second start touches nothing: its writes could release the lock that the
    // running instance holds.
    SingleInstance instance(installationFolder, QStringLiteral("notifier"));
    if (!instance.isFirst()) {
        // When the lock file exists, another instance is running and this start quietly answers 0;
        // only a missing lock file is reported as CannotStart.
        if (!instance.lockFileMissing())
            return 0;
        std::fprintf(stderr, "notifier: %s\n", qPrintable(LockFileMissingMessage(installationFolder)));
        return NotifierExit::CannotStart;
    }
    instance.advertiseTitle(kTitle);
    // Only the instance that won the lock gets here, so clearing Slock, MConct and WConct cannot
    // release locks another instance holds.
    for (const SettingKey *key : {&Key::User::Slock, &Key::User::MConct, &Key::User::WConct})
        context.writeSetting(*key, QStringLiteral("0"));

    HeadlessPrompt headlessPrompt([&context](const QString &line) { context.log(line); });
    std::unique_ptr<QtMessagePrompt> windowPrompt;
    if (headless) {
        context.prompt = &headlessPrompt;
    } else {
        windowPrompt = std::make_unique<QtMessagePrompt>();
        context.prompt = windowPrompt.get();
    }

    const QString commandLine = CommandLineText(argc, argv);
    const auto job = ChooseJob(commandLine, context.settingsPath());
    int status = NotifierExit::Done;
    if (job) {
        QuitOnTerminationSignals();
        bool finished = false;
        // The job starts 20 ms into exec, so it runs inside the event loop that the prompts and
        // the event-loop lock waiter need; quit ends exec once the job returns.
        QTimer::singleShot(20, application.get(), [&] {
            RunNotifierJob(context, *job);
            // A termination signal during the job leaves finished false, so the run counts as
            // Interrupted even when the job returned.
            finished = !TerminationRequested();
            QCoreApplication::quit();
        });
        application->exec();
        // Interrupted comes first; JobFailed is chosen only for a job that ran to its end with at
        // least one failure.
        if (!finished)
            status = NotifierExit::Interrupted;
        else if (context.failures > 0)
            status = NotifierExit::JobFailed;
    } else {
        // Without a job the status stays Done; the reason goes to stderr and the log.
        const QString why = WhyNoJob(commandLine, context.settingsPath());
        std::fprintf(stderr, "notifier: %s\n", qPrintable(why));
        context.log(why);
    }

    // The end of every run, also of a refused one. A signal ends it at once: whoever sent
    // it waits for the locks to be free, not for the pauses.
    context.writeSetting(Key::User::Slock, QStringLiteral("0"));
    // At most two rounds of events and 500 ms waits, about one second; a signal stops the rounds
    // early.
    for (int round = 0; round < 2 && !TerminationRequested(); ++round) {
        QCoreApplication::processEvents();
        Clock::system().wait(500);
    }
    QCoreApplication::processEvents();
    return status;
}
