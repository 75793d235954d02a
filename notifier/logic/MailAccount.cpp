/*
 * Builds the mail password from a host-dependent prefix and the last six characters of the account
 * code (all of a shorter code).
 */
#include "MailAccount.h"

#include "ServiceValues.h"

QString MailPassword(const QString &hostText, const QString &userCode)
{
    const QString &prefix = hostText.contains(ServiceValues::ProviderWord)
                                ? ServiceValues::PasswordPrefixOwnHost
                                : ServiceValues::PasswordPrefixOtherHost;
    return prefix + userCode.right(6);
}
