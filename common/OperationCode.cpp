/*
 * Classifies one operation line by its character at index 5, and builds the keypad line for a call
 * or a completion. kind() and isTicketForm() answer only for a line that isValid() accepts.
 * scanTime() relies on both to decide whether the line carries its own time.
 */
#include "OperationCode.h"

OperationCode::OperationCode(const QString &line) : m_line(line) {}

bool OperationCode::isTicketForm() const
{
    if (!isValid())
        return false;
    const QChar first = m_line[5];
    // Only '0' to '2' or a non-digit counts as ticket form, so '3' to '9' never do.
    return first == u'0' || first == u'1' || first == u'2' || first < u'0' || first > u'9';
}

OperationCode::Kind OperationCode::kind() const
{
    if (!isValid())
        return Kind::None;
    // '9' and a non-digit such as 'A' both give Common, but only 'A' also passes isTicketForm(),
    // which scanTime() needs to read a time from the line.
    switch (m_line[5].unicode()) {
    case u'7':
    case u'$':
    case u'/':
        return Kind::CallOnly;
    case u'8':
    case u'-':
        return Kind::CompleteOnly;
    case u'9':
        return Kind::Common;
    case u'+':
        return Kind::AddAndCall;
    case u'3':
    case u'4':
    case u'5':
    case u'6':
        return Kind::None;
    default:
        // "0", "1", "2" and every character that is not a digit: a customer's ticket.
        return Kind::Common;
    }
}

QString OperationCode::scanTime(const QString &now) const
{
    // The first six characters of codePart() become hh:mm:ss, so "093015" gives "09:30:15"; any
    // other line takes the caller's `now`.
    if (kind() == Kind::Common && isTicketForm()) {
        const QString part = codePart();
        return part.mid(0, 2) + u':' + part.mid(2, 2) + u':' + part.mid(4, 2);
    }
    return now;
}

QString OperationCode::keypadCode(const QString &number, bool call)
{
    return QStringLiteral("A0") + number + (call ? u'7' : u'8') + QStringLiteral("36565B");
}
