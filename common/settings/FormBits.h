#pragma once

#include "settings/SettingKeys.h"

#include <QString>

// Sets or clears one bit of "FORM" under the writers' lock: the station and the keypad
// each change their own bit of the same key, and neither change is lost.
void SetFormBit(const QString &settingsPath, FormBit bit, bool set);
