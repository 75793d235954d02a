/*
 * Reads the command line for headless issuing and runs the issue loop: each ticket is issued, its
 * number said on standard output, its notices on standard error, and its job handed to a
 * TicketPrinter. A local event loop waits out each job, so the next number is taken only after the
 * printer has reported.
 */
#include "IssueCommand.h"

#include "TicketIssue.h"
#include "TicketPrinter.h"
#include "TicketerSettings.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"

#include <QEventLoop>

#include <cstdio>

namespace {

void say(FILE *stream, const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    // Flushed at once so a script reading a pipe sees each line as it is said.
    std::fflush(stream);
}

} // namespace

std::optional<IssueRequest> ReadIssueRequest(const QStringList &arguments, QString *error)
{
    IssueRequest request;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        // Compared lowercased, so "-ISSUE" and "-Count" are accepted.
        const QString argument = arguments[at].toLower();
        if (argument == QStringLiteral("-issue")) {
            request.issue = true;
        } else if (argument == QStringLiteral("-count") && at + 1 < arguments.size()) {
            bool read = false;
            request.count = arguments[++at].toInt(&read);
            // "abc", 0 and 1000 are refused; 1 to 999 pass.
            if (!read || request.count < 1 || request.count > 999) {
                *error = QStringLiteral("-count には 1～999 の枚数を指定してください：%1").arg(arguments[at]);
                return std::nullopt;
            }
        } else {
            *error = QStringLiteral("使い方：ticketer [-issue [-count 枚数]]（分からない指定：%1）")
                         .arg(arguments[at]);
            return std::nullopt;
        }
    }
    if (!request.issue && request.count != 1) {
        *error = QStringLiteral("-count は -issue と一緒に指定してください");
        return std::nullopt;
    }
    return request;
}

int RunIssueCommand(const QString &installationFolder, int count, const Clock &clock,
                    const std::function<quint32()> &random)
{
    TicketPrinter printer;
    QEventLoop loop;
    QObject::connect(&printer, &TicketPrinter::finished, &loop, [&](const PrintOutcome &outcome) {
        if (!outcome.printed)
            say(stderr, QStringLiteral("印刷できませんでした：") + outcome.notice);
        // The loop quits only once the printer has nothing running or waiting.
        if (printer.isIdle())
            loop.quit();
    });
    // A termination signal stops issuing between tickets, never in the middle of one.
    for (int made = 0; made < count && !TerminationRequested(); ++made) {
        const IssueOutcome outcome = IssueTicket(installationFolder, clock.now(), random);
        if (!outcome.issued()) {
            say(stderr, QStringLiteral("発券できません：") + outcome.message);
            // A failed issue ends the command at once; tickets already issued stay issued.
            return 1;
        }
        say(stdout, QStringLiteral("発券しました：%1").arg(TicketNumberText(outcome.ticket.number)));
        for (const QString &notice : outcome.settings.notices)
            say(stderr, notice);
        // One ticket at a time: its job is handed over before the next number is taken.
        if (printer.print(outcome.settings, outcome.ticket))
            loop.exec();
    }
    return 0;
}
