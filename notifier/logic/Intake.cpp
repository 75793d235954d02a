/*
 * Takes registrations from the mailbox and answers them. receiveApplications lists the box into
 * m_listing, then deletes messages from the last to the first. Each deleted entry is judged into
 * m_registrations or m_refused. It then calls sendRefusals and registerSenders, which each clear
 * their own list when done. pop3Command is the one path to the receiving host and also records
 * failures in the settings.
 */
#include "Intake.h"

#include "MailAccount.h"
#include "Notices.h"
#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QFileInfo>

namespace {

// Once either list reaches this count the walk stops; the messages not yet deleted stay in the box
// for the next run.
constexpr int kMaxPerRun = 50;

} // namespace

Intake::Intake(const NotifierContext &context) : m_context(context) {}

bool Intake::pop3Command(bool test, const QString &command)
{
    const QString hostText =
        m_context.mailServerText(m_context.servers.pop3Host, m_context.settings().text(Key::Mail::PortPop3));
    QString domain = m_context.settings().text(Key::Mail::Domain);
    // Only the test falls back to the service's mail domain, when the receiving host or the stored
    // domain is empty.
    if (test && (m_context.servers.pop3Host.isEmpty() || domain.isEmpty()))
        domain = m_context.servers.mailDomain;
    const QString account = m_context.settings().text(Key::Mail::UserId) + u'@' + domain;
    const QString password = MailPassword(hostText, m_context.settings().text(Key::Mail::UserCode));
    const auto result = m_context.mail.rcvMail(hostText, account, password, command);
    // A list of entries counts as success for any command, but it is kept only for a command
    // containing LIST.
    if (const auto *entries = std::get_if<QStringList>(&result)) {
        if (command.contains(QStringLiteral("LIST")))
            m_listing += *entries;
        return true;
    }
    const MailResult &outcome = std::get<MailResult>(result);
    m_context.log(QStringLiteral("RCV:") + outcome.text().trimmed().toLower());
    if (outcome.ok())
        return true;
    // Whatever failed (the connection, the login, the server's answer), the shop is told
    // that the mail service could not be reached.
    m_context.noteFailure();
    m_context.writeSetting(Key::User::MConct, QStringLiteral("1"));
    return false;
}

void Intake::receiveApplications()
{
    const auto listPath = DayListPathIfSettled(m_context.installationFolder);
    if (!listPath || !QFileInfo::exists(*listPath))
        return;
    m_listing.clear();
    // A failed LIST leaves the listing empty, so the run ends below.
    pop3Command(false, QStringLiteral("LIST"));
    if (m_listing.isEmpty())
        return;
    // The lock is checked after listing but before any deletion.
    if (IsLockHeld(m_context.settingsPath(), LockKey::Station))
        return; // the messages stay for the next run
    m_registrations.clear();
    m_refused.clear();

    const QDate today = m_context.now().date();
    // The position plus one is the message number: with three entries the commands go DELE 3, DELE
    // 2, DELE 1.
    for (qsizetype index = m_listing.size() - 1; index >= 0; --index) {
        // A message counts only once it is gone from the box: one that stays would be
        // answered again next run.
        if (!pop3Command(false, QStringLiteral("DELE ") + QString::number(index + 1)))
            continue;
        const ListingVerdict verdict =
            JudgeListingEntry(m_listing[index], today, m_context.mail.isPlainAddress);
        if (verdict.kind == ListingVerdict::Kind::Registration)
            m_registrations.append({verdict.code, verdict.sender});
        else if (verdict.kind == ListingVerdict::Kind::Refusal)
            m_refused.append(verdict.sender);
        if (m_registrations.size() >= kMaxPerRun || m_refused.size() >= kMaxPerRun)
            break;
    }
    if (!m_refused.isEmpty())
        sendRefusals();
    if (!m_registrations.isEmpty())
        registerSenders();
}

void Intake::sendRefusals()
{
    // A request to end stops the answers, and so does the first failed send, which has already
    // shown its error box; the senders not yet answered are dropped by the clear below.
    for (const QString &sender : std::as_const(m_refused)) {
        if (TerminationRequested())
            break;
        if (SendNotice(m_context, NoticeKind::Refused, sender, QString()))
            break;
    }
    m_refused.clear();
}

void Intake::registerSenders()
{
    {
        // Ending meanwhile cuts the wait short but still stores the registrations: their
        // mails are already deleted, and a list store never replaces another's change.
        const auto lock = ListLock::takeAfterWait(m_context.settingsPath(), m_context.waiter);
        const QString listPath = TodayListPath(m_context.installationFolder);
        UpdateList(listPath, MissingList::IsAnError,
                   [&](const QByteArray &text) -> std::optional<QByteArray> {
                       // The flags are reset each time the rewrite runs, so they tell only what
                       // this text matched.
                       for (Registration &registration : m_registrations)
                           registration.registered = false;
                       return RewriteRecords(text, [&](ListRecord &record) {
                           for (Registration &registration : m_registrations) {
                               if (registration.registered)
                                   continue;
                               // A code is three characters of ticket number and six more. With a
                               // fourth character of '9' the six are compared with the ticket
                               // code, otherwise with the issue time without colons. For example,
                               // code 012103015 matches number 012 issued at 10:30:15 (103015).
                               // Completed tickets are skipped, and a registration fills at most
                               // one record.
                               const bool byCode = registration.code.at(3) == u'9';
                               QString compared = byCode ? record.trimmed(ListRecord::TicketCode)
                                                         : record.trimmed(ListRecord::IssuedAt).remove(u':');
                               if (NumericValue(registration.code.left(3)) ==
                                       NumericValue(record.field(ListRecord::Number)) &&
                                   NumericValue(registration.code.mid(3, 6)) == NumericValue(compared) &&
                                   !record.trimmed(ListRecord::Status).contains(StatusMark::Completed)) {
                                   record.setField(ListRecord::MailAddress, registration.sender.trimmed());
                                   registration.registered = true;
                               }
                           }
                       });
                   });
    }
    // Answers are sent after the lock is released: a matched sender gets the registered notice
    // with the ticket number, an unmatched one the refusal.
    for (const Registration &registration : std::as_const(m_registrations)) {
        if (TerminationRequested())
            break;
        const NoticeKind kind = registration.registered ? NoticeKind::Registered : NoticeKind::Refused;
        // The first failed send stops the remaining answers.
        if (SendNotice(m_context, kind, registration.sender, registration.code.left(3)))
            break;
    }
    m_registrations.clear();
}
