#pragma once

#include <QString>

// How one exchange with a mail server ended. The logic decides by the kind of failure; the
// day log and the boxes show the text form.
struct MailResult
{
    enum class Failure {
        None,          // done
        CannotConnect, // no connection, or it was lost before the exchange was done
        Refused,       // the server refused the sender, a recipient or the mail itself
        LoginRefused,  // the server refused the login
        NoTls,         // TLS is required and the server offers none: no password went out
        Protocol,      // a POP3 command the server or the library could not take
        Other,         // anything else the library met
    };

    Failure failure = Failure::None;
    QString detail; // the server's or the library's own words

    bool ok() const { return failure == Failure::None; }

    // "+OK" when done; otherwise "cant connect server: ", "refused: ", "-ERR login refused: ",
    // "-ERR " or "error: " and the detail.
    QString text() const;
};
