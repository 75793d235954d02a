/*
 * Issues one ticket. It checks that the settings file exists, that its stored day matches `now`
 * and that the ticketer settings are usable. It then takes the day list's lock, reads the records,
 * and chooses the next number and an unused code. The number and day are written to the settings
 * before the record is appended. A failed step returns a result and a staff message with nothing
 * issued. RegistrationCode and TicketBarcode turn an issued ticket into its texts.
 */
#include "TicketIssue.h"

#include "TicketNumbering.h"
#include "TicketerSettings.h"
#include "daylist/ReceptionList.h"
#include "daylist/WaitingEstimate.h"
#include "files/FileLock.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"
#include "text/NumericValue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Another issuer holds the lock for one append; a wait this long means it hangs.
constexpr int kIssueLockWaitMs = 5000;
// random() % kCodeRange gives 0..99999, so a code always has five digits after the 9; a draw of 42
// gives "900042".
constexpr quint32 kCodeRange = 100000;

QString dayKeyOf(const QDate &day)
{
    return day.toString(QStringLiteral("yyMMdd"));
}

IssueOutcome refused(IssueOutcome::Result result, const QString &message)
{
    IssueOutcome outcome;
    outcome.result = result;
    outcome.message = message;
    return outcome;
}

} // namespace

const QString kReceptionStopped = QStringLiteral("ただいま受付を停止しています");

IssueOutcome IssueTicket(const QString &installationFolder, const QDateTime &now,
                         const std::function<quint32()> &random)
{
    const Settings settings(SettingsPathOf(installationFolder));
    const QFileInfo settingsFile(settings.path());
    if (!settingsFile.exists())
        return refused(
            IssueOutcome::Result::Unusable,
            QStringLiteral("設定ファイル %1 がありません。先に受付画面（callboard）を起動してください。")
                .arg(settings.path()));
    if (!settingsFile.isFile() || !settingsFile.isReadable())
        return refused(IssueOutcome::Result::Unusable,
                       QStringLiteral("設定ファイル %1 を読めません。").arg(settings.path()));
    const QString dayKey = settings.text(Key::User::Today).trimmed();
    // Both day keys are compared as NumericValue rather than as text. An empty TODAY is refused as
    // well.
    if (dayKey.isEmpty() || NumericValue(dayKey) != NumericValue(dayKeyOf(now.date())))
        return refused(IssueOutcome::Result::DayNotOpen, kReceptionStopped);
    const TicketerSettings ticketer = ReadTicketerSettings(settings);
    if (!ticketer.unusable.isEmpty())
        return refused(IssueOutcome::Result::Unusable, ticketer.unusable);

    const QString listPath = TodayListPath(installationFolder);
    if (QFileInfo(listPath).isDir())
        return refused(
            IssueOutcome::Result::Failed,
            QStringLiteral("受付リスト %1 がフォルダーになっていて書き込めません。").arg(listPath));
    // The station makes the list's folder; an issuer that comes first makes it too.
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    const auto lock = LockListStores(listPath, kIssueLockWaitMs);
    if (!lock->isLocked())
        return refused(
            IssueOutcome::Result::Failed,
            QStringLiteral("受付リストの鍵 %1 を取れません。").arg(QFileInfo(listPath).absolutePath()));

    // The records are read only after the lock is taken, so the codes and waiting figures include
    // every record another issuer appended before this one.
    const QList<ListRecord> records = ReadListRecords(listPath);
    QSet<QString> codes;
    for (const ListRecord &record : records)
        codes.insert(record.trimmed(ListRecord::TicketCode));

    IssueOutcome outcome;
    IssuedTicket &ticket = outcome.ticket;
    // A Ticketer::Day that differs from TODAY tells NextTicketNumber this is the day's first
    // ticket. The day is written back with the number below, so only the first issue of the day
    // sees the difference.
    const bool firstOfDay = NumericValue(settings.text(Key::Ticketer::Day)) != NumericValue(dayKey);
    ticket.number = NextTicketNumber(static_cast<int>(NumericValue(settings.text(Key::User::Rudodo1))),
                                     firstOfDay, ticketer.numbering);
    ticket.issuedAt = now;
    // A day holds a few thousand tickets at most, so a free code comes within a few draws.
    constexpr int kMaxDraws = 1000;
    // The code starts empty, so at least one draw is made. Drawing stops at the first code not
    // already in the list.
    for (int draw = 0; draw < kMaxDraws && (ticket.code.isEmpty() || codes.contains(ticket.code)); ++draw)
        ticket.code = QStringLiteral("9%1").arg(random() % kCodeRange, 5, 10, QChar(u'0'));
    // If all 1000 draws hit used codes, nothing is written.
    if (codes.contains(ticket.code))
        return refused(IssueOutcome::Result::Failed, QStringLiteral("受付コードの空きが見つかりません。"));
    const WaitingFigures figures = ReadWaitingFigures(settings, records);
    ticket.waitingAhead = static_cast<int>(figures.waiting);
    ticket.waitMinutes = figures.minutes;

    // The number is kept before the record goes in: a failed append then leaves a gap in the
    // numbers, never one number twice.
    if (!WriteSettings({{Key::User::Rudodo1, TicketNumberText(ticket.number)}, {Key::Ticketer::Day, dayKey}},
                       settings.path()))
        return refused(IssueOutcome::Result::Failed,
                       QStringLiteral("設定ファイル %1 に番号を書き込めません。").arg(settings.path()));
    ListRecord record(TicketNumberText(ticket.number), now.time().toString(QStringLiteral("HH:mm:ss")));
    record.setField(ListRecord::TicketCode, ticket.code);
    if (!AppendRecord(listPath, record))
        return refused(IssueOutcome::Result::Failed,
                       QStringLiteral("受付リスト %1 に書き込めません。").arg(listPath));
    outcome.result = IssueOutcome::Result::Issued;
    outcome.settings = ticketer;
    return outcome;
}

QString RegistrationCode(const IssuedTicket &ticket)
{
    return TicketNumberText(ticket.number) + ticket.code;
}

QString TicketBarcode(const IssuedTicket &ticket)
{
    // A ticket issued at 09:05:03 gives "A0", then the number text, then "090503", then "B".
    return QStringLiteral("A0") + TicketNumberText(ticket.number) +
           ticket.issuedAt.time().toString(QStringLiteral("HHmmss")) + u'B';
}
