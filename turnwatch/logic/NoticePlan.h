#pragma once

#include "daylist/ListRecord.h"

#include <QList>
#include <QString>

class Settings;

// Which customers are near their turn, as "MAIL AUTO" and "MAIL SENDER" say.
struct NoticeRule
{
    // "MAIL AUTO" "1": the first `ahead` waiting tickets of the list are near their turn
    // (the next numbers after the one marked done). Otherwise a ticket is due once it is
    // called ("呼"; a linked ticket machine's done tickets come in as called).
    bool nextWaiting = false;
    int ahead = 1; // "MAIL SENDER", 1 to 10; empty or anything else counts as 1
};

NoticeRule ReadNoticeRule(const Settings &settings);

// The text that identifies a ticket in the journal and in "sender.tmp": number, issue time.
QString TicketKey(const ListRecord &record);

// An address that may be handed to the notifier: one line, no TAB, at most 200 characters,
// with "@".
bool IsHandableAddress(const QString &address);

// The tickets of the list that the rule makes near their turn, in list order, whatever
// their addresses and notices.
QList<ListRecord> NearTheirTurn(const QList<ListRecord> &records, const NoticeRule &rule);

// Of those, the ones that want an approach notice: an address to hand over, and none
// mailed yet ("notice_count" 0).
QList<ListRecord> WantingNotice(const QList<ListRecord> &records, const NoticeRule &rule);

// One line of "sender.tmp": issue time "hh:nn:ss", the three-digit number, the address.
QString SenderLine(const ListRecord &record);
