/*
 * Turns a mail outcome into the text that is logged and shown: a fixed prefix for each kind of
 * failure, followed by the detail.
 */
#include "MailResult.h"

QString MailResult::text() const
{
    switch (failure) {
    case Failure::None:
        return QStringLiteral("+OK");
    case Failure::CannotConnect:
        return QStringLiteral("cant connect server: ") + detail;
    case Failure::Refused:
        return QStringLiteral("refused: ") + detail;
    case Failure::LoginRefused:
        return QStringLiteral("-ERR login refused: ") + detail;
    case Failure::NoTls:
        return QStringLiteral("-ERR login refused: the server offers no TLS (STARTTLS), and the password is "
                              "never sent in clear to another computer: ") +
               detail;
    case Failure::Protocol:
        return QStringLiteral("-ERR ") + detail;
    case Failure::Other:
        // Other shares the fallback after the switch, which also catches any value outside the
        // enum.
        break;
    }
    return QStringLiteral("error: ") + detail;
}
