/*
 * Replays the day's tab-separated journal into one state per ticket, plus whether a notifier run
 * started without ending. The constructor feeds each line of the current day key through apply and
 * skips lines of other days; when it finds only those, it removes the file. Every public event
 * method goes through append, which writes, flushes and fsyncs one line. Only after that succeeds
 * does append apply the event in memory, so the in-memory state never gets ahead of what is on
 * disk.
 */
#include "HandOverJournal.h"

#include "files/PathResolver.h"

#include <QFile>
#include <QStringList>

#include <unistd.h>

HandOverJournal::HandOverJournal(QString installationFolder, QString dayKey)
    : m_path(path(installationFolder)), m_dayKey(std::move(dayKey))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The day key is read as yyMMdd: prefixing "20" lets the yyyyMMdd format parse it. The date
    // only supplies the day for each event's time.
    const QDate day = QDate::fromString(QStringLiteral("20") + m_dayKey, QStringLiteral("yyyyMMdd"));
    bool otherDay = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(raw.trimmed()).split(u'\t');
        if (fields.size() < 3)
            continue; // a line cut short by a crash
        if (fields[0] != m_dayKey) {
            otherDay = true;
            continue;
        }
        const QDateTime at(day, QTime::fromString(fields[2], QStringLiteral("HH:mm:ss")));
        // The ticket key, number TAB issue time, is rebuilt from the fourth and fifth fields.
        // Start and end lines have no such fields and pass an empty key.
        apply(fields[1], at, fields.size() >= 5 ? fields[3] + u'\t' + fields[4] : QString());
    }
    file.close();
    // Only a file with no ticket and no start of today is removed. Once today's lines exist, older
    // lines stay and are skipped on every read.
    if (otherDay && m_tickets.isEmpty() && !m_started)
        QFile::remove(m_path); // the day's journal starts afresh
}

QString HandOverJournal::path(const QString &installationFolder)
{
    return ResolvePath(JoinPath(installationFolder, QStringLiteral("turnwatch.jnl")));
}

QList<QString> HandOverJournal::handedTickets() const
{
    QList<QString> handed;
    for (auto it = m_tickets.cbegin(); it != m_tickets.cend(); ++it)
        if (it->state == State::Handed)
            handed.append(it.key());
    return handed;
}

void HandOverJournal::apply(const QString &event, const QDateTime &at, const QString &key)
{
    // A new start clears the end flag, so a start after an earlier completed run counts as
    // interrupted until its own "E" arrives.
    if (event == u"S") {
        m_started = true;
        m_ended = false;
        return;
    }
    if (event == u"E") {
        m_ended = true;
        return;
    }
    if (key.isEmpty())
        return;
    // The ticket's first event creates it in the Unknown state.
    Ticket &ticket = m_tickets[key];
    ticket.last = at;
    if (event == u"H") {
        ticket.state = State::Handed;
        // A ticket handed over again after refusals keeps its first hand-over time, from which the
        // one-hour give-up is measured.
        if (!ticket.firstHanded.isValid())
            ticket.firstHanded = at;
    } else if (event == u"D") {
        ticket.state = State::Delivered;
    } else if (event == u"R") {
        ticket.state = State::Refused;
        ++ticket.refusals;
    } else if (event == u"G") {
        ticket.state = State::GivenUp;
    } else if (event == u"U") {
        // Undoing a hand-over returns a ticket that was refused before to Refused, so its retry
        // pause keeps counting. Otherwise it returns to Unknown.
        ticket.state = ticket.refusals > 0 ? State::Refused : State::Unknown;
    }
}

bool HandOverJournal::append(const QString &event, const QDateTime &now, const QString &key)
{
    QString line = m_dayKey + u'\t' + event + u'\t' + now.toString(QStringLiteral("HH:mm:ss"));
    if (!key.isEmpty())
        line += u'\t' + key;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toLatin1() + "\r\n";
    // A short write, a failed flush or a failed fsync all count as failure, and memory is left
    // unchanged.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (written)
        apply(event, now, key);
    return written;
}

bool HandOverJournal::handed(const QString &key, const QDateTime &now)
{
    return append(QStringLiteral("H"), now, key);
}

bool HandOverJournal::delivered(const QString &key, const QDateTime &now)
{
    return append(QStringLiteral("D"), now, key);
}

bool HandOverJournal::refused(const QString &key, const QDateTime &now)
{
    return append(QStringLiteral("R"), now, key);
}

bool HandOverJournal::givenUp(const QString &key, const QDateTime &now)
{
    return append(QStringLiteral("G"), now, key);
}

bool HandOverJournal::notHanded(const QString &key, const QDateTime &now)
{
    return append(QStringLiteral("U"), now, key);
}

bool HandOverJournal::notifierStarting(const QDateTime &now)
{
    return append(QStringLiteral("S"), now);
}

bool HandOverJournal::notifierEnded(const QDateTime &now)
{
    return append(QStringLiteral("E"), now);
}
