/*
 * Decides whether a server login needs TLS. Plain login is allowed when the shop's setting permits
 * it, or when the host is this computer, recognised by its name or by a loopback address literal.
 */
#include "TlsRule.h"

#include <arpa/inet.h>
#include <cstring>

bool IsThisComputer(const QString &host)
{
    const QString name = host.trimmed().toLower();
    if (name == u"localhost" || name.endsWith(QStringLiteral(".localhost")))
        return true;
    QString literal = name;
    // The brackets of an IPv6 literal such as "[::1]" are stripped before parsing.
    if (literal.startsWith(u'[') && literal.endsWith(u']'))
        literal = literal.mid(1, literal.size() - 2);
    const QByteArray text = literal.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

TlsRule TlsRuleFor(const QString &host, bool plainLoginAllowed)
{
    return plainLoginAllowed || IsThisComputer(host) ? TlsRule::WhereOffered : TlsRule::Required;
}

QString TlsRuleField(TlsRule rule)
{
    return rule == TlsRule::Required ? QStringLiteral("tls") : QStringLiteral("plain");
}
