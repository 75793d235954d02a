#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// What turnwatch handed to the notifier today, so that a ticket gets at most one approach
// notice whatever is killed when: "turnwatch.jnl" in the installation folder, one line per
// event, each written and flushed to disk before what it announces happens. A journal of
// another day is dropped.
//
// Lines: day key, TAB, event, TAB, time "hh:nn:ss", then for ticket events TAB, number,
// TAB, issue time.
//   "H" handed over: the ticket's line is about to go into "sender.tmp"
//   "D" delivered: its "notice_count" is no longer 0
//   "R" refused: the notifier handled its line and counted nothing (the mail server
//       refused the mail before accepting it); it may be handed over again later
//   "G" given up: never handed over again
//   "U" not handed over after all ("sender.tmp" could not be put in place)
//   "S" the notifier is about to start; "E" it ended by itself
class HandOverJournal
{
public:
    enum class State { Unknown, Handed, Delivered, Refused, GivenUp };

    struct Ticket
    {
        State state = State::Unknown;
        int refusals = 0;
        QDateTime firstHanded;
        QDateTime last; // of the last event
    };

    // Reads the journal of `dayKey` (dropping one of another day).
    HandOverJournal(QString installationFolder, QString dayKey);

    const QString &dayKey() const { return m_dayKey; }
    Ticket ticket(const QString &key) const { return m_tickets.value(key); }
    QList<QString> handedTickets() const; // state Handed, in no order
    // A notifier start without its end: the notifier (or the machine) died while it ran.
    bool notifierRunInterrupted() const { return m_started && !m_ended; }

    // Each writes its line and flushes it to disk; false when it could not.
    bool handed(const QString &key, const QDateTime &now);
    bool delivered(const QString &key, const QDateTime &now);
    bool refused(const QString &key, const QDateTime &now);
    bool givenUp(const QString &key, const QDateTime &now);
    bool notHanded(const QString &key, const QDateTime &now);
    bool notifierStarting(const QDateTime &now);
    bool notifierEnded(const QDateTime &now);

    static QString path(const QString &installationFolder);

private:
    bool append(const QString &event, const QDateTime &now, const QString &key = QString());
    void apply(const QString &event, const QDateTime &at, const QString &key);

    QString m_path;
    QString m_dayKey;
    QHash<QString, Ticket> m_tickets;
    bool m_started = false;
    bool m_ended = false;
};
