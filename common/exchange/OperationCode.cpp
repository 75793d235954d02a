/*
 * Reads the fields of a 12-character code by fixed position, with index 5 holding the operation
 * character that picks the kind, and builds the codes the keypad hands over.
 */
#include "exchange/OperationCode.h"

OperationCode::OperationCode(const QString &line) : m_line(line) {}

bool OperationCode::isTicketForm() const
{
    if (!isValid())
        return false;
    // The validity check above guarantees that index 5 exists.
    const QChar first = m_line[5];
    return first == u'0' || first == u'1' || first == u'2';
}

OperationCode::Kind OperationCode::kind() const
{
    if (!isValid())
        return Kind::None;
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
    case u'0':
    case u'1':
    case u'2':
        // A customer's ticket: the code part is its issue time "hhnnss".
        return Kind::Common;
    default:
        // Anything else is a misread scan: it must never call or complete a number.
        return Kind::None;
    }
}

QString OperationCode::scanTime(const QString &now) const
{
    if (kind() == Kind::Common && isTicketForm()) {
        const QString part = codePart();
        // For "A0042134509B": code part "134509" gives "13:45:09".
        return part.mid(0, 2) + u':' + part.mid(2, 2) + u':' + part.mid(4, 2);
    }
    return now;
}

QString OperationCode::keypadCode(const QString &number, bool call)
{
    // For number "042" and a call: "A0042736565B", which is twelve characters only when the number
    // has three.
    return QStringLiteral("A0") + number + (call ? u'7' : u'8') + QStringLiteral("36565B");
}
