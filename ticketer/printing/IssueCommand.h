#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;

// "ticketer -issue [-count N]": what the command line asks for; nullopt with `error` set
// when it cannot be read. No "-issue" means the kiosk window.
struct IssueRequest
{
    bool issue = false;
    int count = 1;
};
std::optional<IssueRequest> ReadIssueRequest(const QStringList &arguments, QString *error);

// Issues and prints `count` tickets without a window, saying each number on standard output
// and every fault on standard error. 0 when all were issued (a printer fault is said but
// does not undo a ticket), 1 when a ticket could not be issued.
int RunIssueCommand(const QString &installationFolder, int count, const Clock &clock,
                    const std::function<quint32()> &random);
