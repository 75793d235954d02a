#pragma once

#include <QString>

// Whether a mail or web server's login must go through TLS. A password never goes out in
// clear to another computer unless the shop allows it for an old server ("PLAIN LOGIN" =
// "1" in [NOTIFIER]); a server on this computer may be reached without TLS.
enum class TlsRule {
    Required,    // TLS or no login: the exchange ends with a refusal
    WhereOffered // TLS when the server offers it, otherwise in clear
};

// Whether `host` names this computer itself: "localhost" or a loopback address.
bool IsThisComputer(const QString &host);

TlsRule TlsRuleFor(const QString &host, bool plainLoginAllowed);

// The rule as the third field of a mail server text (host, TAB, port, TAB, rule).
QString TlsRuleField(TlsRule rule);
