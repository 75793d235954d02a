#pragma once

#include <QString>

// A 12-character operation code as printed on cards, typed by the scanner and made by
// the keypad: start "A", filler, three-digit number, operation character, five-digit
// tail, stop "B" (for example "A0042901234B", the common card of ticket 42).
class OperationCode
{
public:
    enum class Kind {
        CallOnly,     // "7", "$", "/": call the ticket, or call it again
        CompleteOnly, // "8", "-": complete the ticket
        Common,       // "9" and ticket forms ("0", "1", "2"): call a waiting ticket, complete a called one
        AddAndCall,   // "+": add a new called record
        None,         // "3" to "6" and every other character: nothing to do
    };

    // The code of one line of the hand-over file; invalid unless exactly 12 characters.
    explicit OperationCode(const QString &line);

    bool isValid() const { return m_line.size() == kLength; }
    QString number() const { return m_line.mid(2, 3); }
    // The six characters from the operation character on, kept with an added record.
    QString codePart() const { return m_line.mid(5, 6); }
    Kind kind() const;
    // Whether the code part is a customer's ticket whose issue time it carries.
    bool isTicketForm() const;
    // The time kept with a record that the code adds: the ticket's issue time for a
    // ticket form ("hh:nn:ss" from "hhnnss"), otherwise `now` as "hh:nn:ss".
    QString scanTime(const QString &now) const;

    static constexpr int kLength = 12;

    // A code made by the keypad: "A0", number, "7" (call) or "8" (complete), "36565", "B".
    static QString keypadCode(const QString &number, bool call);

private:
    QString m_line;
};
