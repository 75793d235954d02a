#include "TurnWatch.h"

#include "daylist/ReceptionList.h"
#include "files/AtomicFile.h"
#include "files/DayLog.h"
#include "files/PathResolver.h"
#include "platform/Clock.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The keys of the lines waiting in "sender.tmp", in file order.
QStringList waitingKeys(const QString &path)
{
    QFile file(path);
    QStringList keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = fromCp932(raw).trimmed();
        if (line.size() >= 11)
            keys << line.mid(8, 3) + u'\t' + line.left(8);
    }
    return keys;
}

// Puts `bytes` in place as `path` only when no file is there: written beside it, flushed,
// then linked under its name, which fails rather than replace a file that came meanwhile.
bool placeNewFile(const QString &path, const QByteArray &bytes)
{
    QByteArray temporary = QFile::encodeName(path) + ".turnwatch~XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    const bool placed = written && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(temporary.constData());
    return placed;
}

// Takes the first line out of "sender.tmp", keeping the rest.
void dropFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const qsizetype end = bytes.indexOf('\n');
    const QByteArray rest = end < 0 ? QByteArray() : bytes.mid(end + 1);
    if (rest.trimmed().isEmpty())
        QFile::remove(path);
    else
        ReplaceFileAtomically(path, rest);
}

} // namespace

TurnWatch::TurnWatch(TurnWatchServices services, int intakeSeconds, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_intakeSeconds(intakeSeconds)
{
}

QString TurnWatch::senderPath(const QString &installationFolder)
{
    return ResolvePath(JoinPath(installationFolder, QStringLiteral("sender.tmp")));
}

void TurnWatch::log(const QDateTime &now, const QString &message) const
{
    WriteLog(m_services.installationFolder, now, QStringLiteral("TURN:") + message);
}

void TurnWatch::pass()
{
    // A notifier of an earlier copy of this program (or another of its jobs) may still be
    // at "sender.tmp": what it does is settled once it has ended.
    if (m_notifierRunning || IsProgramRunning(m_services.installationFolder, QStringLiteral("notifier")))
        return;
    const Settings settings(SettingsPathOf(m_services.installationFolder));
    const QString dayKey = settings.text(Key::User::Today).trimmed();
    if (dayKey.isEmpty())
        return;
    const QDateTime now = m_services.clock->now();
    HandOverJournal journal(m_services.installationFolder, dayKey);
    const QList<ListRecord> records = ReadListRecords(TodayListPath(m_services.installationFolder));
    settle(journal, records, now);

    QList<ListRecord> due;
    for (const ListRecord &record : WantingNotice(records, ReadNoticeRule(settings))) {
        const QString key = TicketKey(record);
        const HandOverJournal::Ticket ticket = journal.ticket(key);
        if (ticket.state == HandOverJournal::State::Refused &&
            ticket.firstHanded.secsTo(now) >= kGiveUpMinutes * 60) {
            journal.givenUp(key, now);
            log(now, QStringLiteral("メールサーバーが一時間受け付けなかったため、お知らせをあきらめます ") +
                         record.trimmed(ListRecord::Number));
            continue;
        }
        if (ticket.state != HandOverJournal::State::Unknown && !dueAgain(ticket, now))
            continue;
        if (!IsHandableAddress(record.field(ListRecord::MailAddress).trimmed())) {
            journal.givenUp(key, now);
            log(now,
                QStringLiteral("宛先が正しくないためお知らせしません ") + record.trimmed(ListRecord::Number));
            continue;
        }
        due.append(record);
    }
    const QString sender = senderPath(m_services.installationFolder);
    const bool leftOver = QFile::exists(sender);
    if (!due.isEmpty() && !leftOver && handOver(journal, due, now))
        startNotifier(journal, now);
    else if (!m_lastRun.isValid() || m_lastRun.secsTo(now) >= m_intakeSeconds || (leftOver && !due.isEmpty()))
        startNotifier(journal, now); // registrations by mail, and lines left for this run
}

void TurnWatch::settle(HandOverJournal &journal, const QList<ListRecord> &records, const QDateTime &now)
{
    const QString sender = senderPath(m_services.installationFolder);
    QStringList waiting = waitingKeys(sender);
    // The notifier (or the machine) died while it ran: the line it was at may have gone
    // out. It is never handed over again; the lines after it were not sent yet.
    if (journal.notifierRunInterrupted()) {
        if (!waiting.isEmpty()) {
            const QString first = waiting.takeFirst();
            dropFirstLine(sender);
            if (journal.ticket(first).state == HandOverJournal::State::Handed) {
                journal.givenUp(first, now);
                log(now,
                    QStringLiteral("送信中に止まったお知らせは再送しません ") + first.section(u'\t', 0, 0));
            }
        }
        journal.notifierEnded(now);
    }
    QHash<QString, const ListRecord *> byKey;
    for (const ListRecord &record : records)
        byKey.insert(TicketKey(record), &record);
    for (const QString &key : journal.handedTickets()) {
        const ListRecord *record = byKey.value(key);
        if (record == nullptr) {
            journal.givenUp(key, now); // the ticket was deleted
        } else if (NumericValue(record->trimmed(ListRecord::NoticeCount)) > 0) {
            journal.delivered(key, now);
        } else if (!waiting.contains(key)) {
            // The notifier took its line out and counted nothing: the mail was refused.
            journal.refused(key, now);
        }
    }
}

bool TurnWatch::dueAgain(const HandOverJournal::Ticket &ticket, const QDateTime &now) const
{
    if (ticket.state != HandOverJournal::State::Refused)
        return false;
    const int pauseMinutes = 1 << qMin(ticket.refusals - 1, 6);
    return ticket.last.secsTo(now) >= pauseMinutes * 60;
}

bool TurnWatch::handOver(HandOverJournal &journal, const QList<ListRecord> &due, const QDateTime &now)
{
    QString lines;
    for (const ListRecord &record : due) {
        if (!journal.handed(TicketKey(record), now))
            return false;
        lines += SenderLine(record) + QStringLiteral("\r\n");
    }
    if (placeNewFile(senderPath(m_services.installationFolder), toCp932(lines)))
        return true;
    // Not handed over after all: the next pass tries again.
    for (const ListRecord &record : due)
        journal.notHanded(TicketKey(record), now);
    return false;
}

void TurnWatch::startNotifier(HandOverJournal &journal, const QDateTime &now)
{
    if (!journal.notifierStarting(now))
        return;
    m_notifierRunning = true;
    m_lastRun = now;
    // The run's end goes into the journal of the day it started in.
    m_services.runNotifier([this, dayKey = journal.dayKey()](bool endedByItself) {
        const QDateTime ended = m_services.clock->now();
        if (endedByItself) {
            HandOverJournal(m_services.installationFolder, dayKey).notifierEnded(ended);
        }
        m_notifierRunning = false;
        pass(); // what the run did is settled at once
    });
}
