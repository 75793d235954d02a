/*
 * Queues print jobs on the calling thread and runs each on its own detached worker thread, one at
 * a time. A worker posts its outcome back through a shared Mailbox, which the destructor empties
 * so a late worker has nobody to call. A single-shot timer reports silence after kAnswerTimeoutMs;
 * the job still counts as running until its worker returns, and jobDone then starts the next.
 */
#include "TicketPrinter.h"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Everything the worker needs, taken out of the settings and the ticket so the worker reads
// nothing the window thread owns.
struct TicketPrinter::Job
{
    quint64 id = 0;
    TicketLayout layout;
    TicketPaper paper = TicketPaper::Roll80;
    TicketOutput output = TicketOutput::None;
    QString destination;
    int copies = 1;
};

// What a worker thread reaches the printer object through: cleared when the object goes,
// so that a worker still stuck in a printer call finds nobody to tell and ends quietly.
struct TicketPrinter::Mailbox
{
    std::mutex mutex;
    std::condition_variable workerEnded;
    TicketPrinter *receiver = nullptr;
    bool workerRunning = false;
};

TicketPrinter::TicketPrinter(QObject *parent) : QObject(parent), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = this;
    m_silence.setSingleShot(true);
    m_silence.setInterval(kAnswerTimeoutMs);
    // Marking the job reported keeps jobDone from emitting a second `finished` for it.
    connect(&m_silence, &QTimer::timeout, this, [this] {
        m_runningReported = true;
        emit finished({false, QStringLiteral("プリンターが応答しません。")});
    });
}

TicketPrinter::~TicketPrinter()
{
    // A job under way is given a moment to finish (the program is ending and its last
    // ticket should come out); one stuck in a printer call is left behind.
    constexpr auto kLastJobWait = std::chrono::seconds(1);
    std::unique_lock<std::mutex> lock(m_mailbox->mutex);
    // Waits at most one second for a running worker, then lets go regardless.
    m_mailbox->workerEnded.wait_for(lock, kLastJobWait, [this] { return !m_mailbox->workerRunning; });
    // Cleared under the lock, so no worker can post to this object once it is gone.
    m_mailbox->receiver = nullptr;
}

bool TicketPrinter::isIdle() const
{
    return m_running == 0 && m_waiting.isEmpty();
}

bool TicketPrinter::print(const TicketerSettings &settings, const IssuedTicket &ticket)
{
    if (settings.output == TicketOutput::None)
        return false;
    auto job = std::make_shared<Job>();
    // Ids start at 1, leaving 0 to mean no job in `m_running`.
    job->id = ++m_lastJob;
    job->paper = PaperFor(settings);
    job->layout = LayOutTicket(ContentFor(settings, ticket), job->paper);
    job->output = settings.output;
    job->destination = settings.output == TicketOutput::Cups ? settings.printer : settings.device;
    job->copies = settings.copies;
    m_waiting.append(job);
    // Otherwise the job waits; jobDone starts it when the current one ends.
    if (m_running == 0)
        startNext();
    return true;
}

void TicketPrinter::startNext()
{
    if (m_waiting.isEmpty())
        return;
    const std::shared_ptr<Job> job = m_waiting.takeFirst();
    m_running = job->id;
    m_runningReported = false;
    m_silence.start();
    {
        const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->workerRunning = true;
    }
    // The worker holds its own references to the job and the mailbox, so both outlive this object
    // if need be.
    std::thread([job, mailbox = m_mailbox] {
        PrintOutcome outcome;
        if (job->output == TicketOutput::Cups)
            outcome = PrintOnCups(job->layout, job->copies, job->destination);
        else if (job->output == TicketOutput::EscPos)
            outcome = SendToReceiptPrinter(EscPosTicket(TicketRaster(job->layout, job->paper), job->copies),
                                           job->destination, kAnswerTimeoutMs);
        else
            outcome.printed = true;
        // The lock is held while posting, so the destructor cannot clear `receiver` in between.
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        mailbox->workerRunning = false;
        mailbox->workerEnded.notify_all();
        if (TicketPrinter *receiver = mailbox->receiver)
            QMetaObject::invokeMethod(
                receiver, [receiver, id = job->id, outcome] { receiver->jobDone(id, outcome); },
                Qt::QueuedConnection);
    }).detach();
}

void TicketPrinter::jobDone(quint64 job, const PrintOutcome &outcome)
{
    // An outcome for any job other than the current one is dropped.
    if (job != m_running)
        return;
    m_silence.stop();
    m_running = 0;
    // After a silence notice the outcome is dropped, but the queue still moves on.
    if (!m_runningReported)
        emit finished(outcome);
    startNext();
}
