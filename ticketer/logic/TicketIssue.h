#pragma once

#include "TicketerSettings.h"

#include <QDateTime>
#include <QString>

#include <functional>

// One ticket as issued: what its record holds and what its paper shows.
struct IssuedTicket
{
    int number = 0;
    QDateTime issuedAt;
    QString code;              // "9" and five digits, `ticket_code` of the record
    int waitingAhead = 0;      // tickets waiting before this one
    long long waitMinutes = 0; // the estimated wait, as the number display shows it
};

struct IssueOutcome
{
    enum class Result { Issued, DayNotOpen, Unusable, Failed };
    Result result = Result::Failed;
    QString message; // why nothing was issued, in Japanese for staff
    IssuedTicket ticket;
    TicketerSettings settings; // read for this ticket: how it is printed

    bool issued() const { return result == Result::Issued; }
};

// What the kiosk shows while the day has not been opened by the station.
extern const QString kReceptionStopped;

// Issues one ticket on the installation: takes the next number, appends the ticket's record
// to the day list and keeps the number in "RUDODO 1". Issuers on one installation take
// turns under the lock that the list's stores hold, so that no two give out one number and
// no append falls between a store's last look at the list and its rename. Nothing is issued
// while "TODAY" is not the day of `now`. `random` gives the five-digit codes (a
// cryptographic source in the program).
IssueOutcome IssueTicket(const QString &installationFolder, const QDateTime &now,
                         const std::function<quint32()> &random);

// The registration code of a ticket: its number and its code, as the mail subject.
QString RegistrationCode(const IssuedTicket &ticket);

// The data of the ticket's barcode (ticket form): "A0", number, issue time hhnnss, "B".
QString TicketBarcode(const IssuedTicket &ticket);
