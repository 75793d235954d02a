#pragma once

#include "daylist/ListRecord.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// The numbers whose latest record (in list order) is completed: a number issued again after
// its completion is waiting again.
QSet<long long> CompletedNumbersOf(const QList<ListRecord> &records);

// The keypad's number entry and its operations. Each operation becomes an operation code
// handed to `handOver` (which appends it to "hkcode.tmp"); a range is wrapped in the
// "PLOCK" marker so that the station never applies half of it.
class KeypadEntry
{
public:
    struct Services
    {
        std::function<void(const QString &code)> handOver;
        // Sets the "PLOCK" marker; it is cleared when the returned holder goes.
        std::function<std::shared_ptr<void>()> markRange;
        std::function<void()> letEventsRun; // the number field blinks
        // The last accepted code, shared with the scanner input.
        std::function<QString()> lastCode;
        std::function<void(const QString &)> setLastCode;
        // The numbers whose latest record in the day list is completed: a range call passes
        // over them rather than call them again as new tickets. Empty: nothing is passed over.
        std::function<QSet<long long>()> completedNumbers;
    };

    explicit KeypadEntry(Services services) : m_services(std::move(services)) {}

    enum class Field { From, To };

    void digit(int digit);
    void clear();
    void toggleRangeMode();
    void activate(Field field);
    void call() { operate(true); }
    void complete() { operate(false); }
    // Deletion is handed over as a completion: the list has no other operation for it.
    void remove() { operate(false); }

    bool rangeMode() const { return m_rangeMode; }
    Field activeField() const { return m_active; }
    const QString &number() const { return m_number; }
    const QString &from() const { return m_from; }
    const QString &to() const { return m_to; }

    // Shows a scanned code's number (characters 3 to 5) in the number field.
    void showScanned(const QString &code) { m_number = code.mid(2, 3); }

private:
    void operate(bool call);
    void single(bool call);
    QString &activeText() { return m_active == Field::From ? m_from : m_to; }

    Services m_services;
    QString m_number;
    QString m_from;
    QString m_to;
    bool m_rangeMode = false;
    bool m_entryStarted = false;
    Field m_active = Field::From;
};
