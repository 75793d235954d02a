#pragma once

#include "TicketIssue.h"
#include "TicketLayout.h"
#include "TicketOutputs.h"

#include <QObject>
#include <QTimer>

#include <memory>

// Hands tickets to their printer off the window's thread, one job after the other, so that
// a printer that does not answer never holds up the kiosk. Each job ends in `finished`:
// with the printer's outcome, or with a notice once it has been silent for five seconds
// (its late outcome is then dropped; the ticket is never printed twice by a retry).
class TicketPrinter : public QObject
{
    Q_OBJECT
public:
    explicit TicketPrinter(QObject *parent = nullptr);
    ~TicketPrinter() override;

    static constexpr int kAnswerTimeoutMs = 5000;

    // Hands the ticket over as the settings say (paper, path, queue or device, copies);
    // false, with nothing to wait for, when they say not to print.
    bool print(const TicketerSettings &settings, const IssuedTicket &ticket);
    bool isIdle() const;

signals:
    void finished(const PrintOutcome &outcome);

private:
    struct Job;
    struct Mailbox;
    void startNext();
    void jobDone(quint64 job, const PrintOutcome &outcome);

    std::shared_ptr<Mailbox> m_mailbox;
    QList<std::shared_ptr<Job>> m_waiting;
    quint64 m_running = 0; // the job in the worker, 0 for none
    quint64 m_lastJob = 0;
    bool m_runningReported = false;
    QTimer m_silence;
};
