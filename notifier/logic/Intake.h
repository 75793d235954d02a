#pragma once

#include "ListingEntry.h"
#include "NotifierContext.h"

#include <QDate>
#include <QList>

#include <QStringList>
#include <functional>

// Registrations by mail: customers send a mail whose subject is the registration code of
// their ticket; the intake lists the mailbox, takes today's and yesterday's registrations,
// deletes every message it looked at, writes each registered sender into the ticket's
// record and answers every sender.
class Intake
{
public:
    explicit Intake(const NotifierContext &context);

    // One command to the receiving host, "LIST" (its entries are appended to listing())
    // or "DELE n". A text answer is logged ("RCV:"); a failure also sets "M_CONCT" and
    // answers false.
    bool pop3Command(bool test, const QString &command);
    QStringList &listing() { return m_listing; }

    void receiveApplications();
    void sendRefusals();
    void registerSenders();

    // The registration code of a subject (blanks removed, nine characters) and its sender.
    struct Registration
    {
        QString code;
        QString sender;
        bool registered = false;
    };
    const QList<Registration> &registrations() const { return m_registrations; }
    const QStringList &refusedSenders() const { return m_refused; }

private:
    const NotifierContext &m_context;
    QStringList m_listing;
    QList<Registration> m_registrations;
    QStringList m_refused;
};
