#pragma once

#include "CallOperations.h"
#include "daylist/ListLock.h"

#include <QString>

#include <optional>

// One command file of a handheld terminal, read from its name alone ("*.snd" in "pda";
// the content is never read). The base name is the lower-cased name without ".snd": 18
// characters holding a signed number (1–2), the terminal's counter (3–4), the ticket
// number (5–7), its issue time hhnnss (8–13), four unused characters and the command
// letter (18).
struct HandheldCommand
{
    QString baseName;
    long long firstValue = 0; // positions 1–2; a negative value refuses the command
    long long counter = 0;    // positions 3–4; 0 means no counter
    QString ticketNumber;     // positions 5–7, as they stand
    QString issuedAt;         // "hh:nn:ss" from positions 8–13
    QChar letter;             // "s" call, "e" complete, "d" delete, "c" clear

    // nullopt when the base name is not 18 characters long.
    static std::optional<HandheldCommand> fromFileName(const QString &fileName);
    // The listed name with its ASCII letters lowered and every ".snd" taken out (blanks
    // around it removed).
    static QString baseNameOf(const QString &fileName);
};

// The mark the update writes for a command letter: "呼", "済", "削除" (the record is
// removed) or "" (back to waiting); nullopt for a letter without an operation.
std::optional<QString> MarkOfLetter(QChar letter);

// Applies the command files that handheld terminals drop into "pda" to today's list and
// answers each by renaming it to its lower-case base name + ".ack" (carried out) or
// ".nak" (refused). Names are only ever used inside "pda".
class HandheldExchange
{
public:
    HandheldExchange(StationServices services, LockWaiter waiter);

    // One pass over "pda".
    void scanHandheldCommands();

    // Sets the record of `key` (number, TAB, "hh:nn:ss") to `mark` with `time` in its call and
    // completion times, under "MLOCK" after the bounded wait; true when the list was
    // changed and stored. A call is announced once the list is stored.
    bool applyHandheldCommand(const QString &mark, long long counter, const QString &key,
                              const QString &time);

private:
    QString exchangeFolder() const;
    void answer(const QString &listedName, const QString &baseName, bool carriedOut) const;
    void announce(const QString &number) const;

    StationServices m_services;
    LockWaiter m_waiter;
};
