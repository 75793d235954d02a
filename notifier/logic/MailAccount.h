#pragma once

#include <QString>

// The mail account of the installation, made afresh for every exchange. The password is
// never stored whole: a prefix of the service (chosen by whether the host text names the
// service's own hosts) and the last six characters of the account code ("USER CODE").
QString MailPassword(const QString &hostText, const QString &userCode);
