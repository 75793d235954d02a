/*
 * Reads the stored text as a number, ORs in or masks out the bit's value and stores decimal text:
 * mask 2 turns a stored 5 into 7.
 */
#include "settings/FormBits.h"

#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

void SetFormBit(const QString &settingsPath, FormBit bit, bool set)
{
    UpdateSetting(
        Key::User::Form,
        [bit, set](const QString &current) {
            const long long form = NumericValue(current);
            const auto mask = static_cast<long long>(bit);
            return QString::number(set ? (form | mask) : (form & ~mask));
        },
        settingsPath);
}
