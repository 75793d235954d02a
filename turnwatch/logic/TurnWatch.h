#pragma once

#include "HandOverJournal.h"
#include "NoticePlan.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class Clock;

// What turnwatch needs from outside, so that tests can stand in for the notifier.
struct TurnWatchServices
{
    QString installationFolder;
    const Clock *clock = nullptr;
    // Starts "notifier -JRV" without a screen; `ended` follows once it has ended, with
    // whether it ended by itself (false: stopped after its time-out).
    std::function<void(std::function<void(bool endedByItself)> ended)> runNotifier;
};

// Decides who is near their turn and hands them to the notifier, at most once each:
// every pass settles what the last notifier run did (from the day list and "sender.tmp"),
// then writes the tickets due into "sender.tmp" and starts the notifier. The notifier also
// runs every `intakeSeconds` with nothing due, to take in registrations by mail.
class TurnWatch : public QObject
{
    Q_OBJECT
public:
    TurnWatch(TurnWatchServices services, int intakeSeconds, QObject *parent = nullptr);

    // Pauses between refusals of one ticket: 1, 2, 4 … minutes, for up to an hour.
    static constexpr int kGiveUpMinutes = 60;

    // One pass; nothing while the notifier runs.
    void pass();
    bool notifierRunning() const { return m_notifierRunning; }

    static QString senderPath(const QString &installationFolder);

private:
    void settle(HandOverJournal &journal, const QList<ListRecord> &records, const QDateTime &now);
    bool dueAgain(const HandOverJournal::Ticket &ticket, const QDateTime &now) const;
    bool handOver(HandOverJournal &journal, const QList<ListRecord> &due, const QDateTime &now);
    void startNotifier(HandOverJournal &journal, const QDateTime &now);
    void log(const QDateTime &now, const QString &message) const;

    TurnWatchServices m_services;
    int m_intakeSeconds;
    bool m_notifierRunning = false;
    QDateTime m_lastRun;
};
