#pragma once

#include "NotifierContext.h"

// The mails the notifier sends to customers and to its own account.
enum class NoticeKind {
    Registered, // a registration by mail was accepted
    Approach,   // the customer's turn is near
    Refused,    // a registration could not be accepted
    Test,       // the mail connection test
};

struct ComposedNotice
{
    QString subject;
    QString body;
};

// Subject and body of a notice for ticket `number`, from the settings of [MAIL INFOMATION]
// and the page address when the web service is set up.
ComposedNotice ComposeNotice(const NotifierContext &context, NoticeKind kind, const QString &number);

// Sends one notice; true only when the mail library reported an error (logged as "SND:"
// and shown in the box "エラー"). A notice to the account itself or to a "DAEMON@" address
// is not sent and counts as not failed (but for the test mail).
bool SendNotice(const NotifierContext &context, NoticeKind kind, const QString &recipient,
                const QString &number);

// One line of "sender.tmp": issue time (8 characters), ticket number (3), mail address.
// The notice is sent and counted in the ticket's record. A line whose address is not one
// plain address is skipped.
void SendApproachNotice(const NotifierContext &context, const QString &line);

// Adds one to `notice_count` of the record of `key` (number, TAB, issue time), under
// "SLOCK" after waiting as long as the station or the keypad hold the list.
void CountNoticeSent(const NotifierContext &context, const QString &key);
