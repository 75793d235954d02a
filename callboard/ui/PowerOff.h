#pragma once

// Asks the system to power off through logind (org.freedesktop.login1 PowerOff on the
// system bus), without forcing. Gives up silently when that is not available.
void RequestPowerOff();

// Whether logind would power the computer off without asking for a password
// (CanPowerOff answers "yes"). False when there is no system bus or no logind.
bool PowerOffAvailable();
