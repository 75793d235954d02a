/*
 * Builds and sends the notices to customers. sendingAccount derives the host text, sender and
 * login for each send, and ComposeNotice the subject and body. SendNotice adds the blind copy,
 * skips mails to the account itself or to DAEMON addresses, and reports a failed send in the log,
 * in the failure note and in an error box. SendApproachNotice sends the approach notice for one
 * line. When that send did not fail, it has CountNoticeSent raise the ticket's count in the day
 * list.
 */
#include "Notices.h"

#include "MailAccount.h"
#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kClosingLine = QStringLiteral("※本メールは送信専用のため返信いただいてもお答えできません｡ ");

struct SendingAccount
{
    QString hostText;
    QString sender;
    QString senderAndLogin;
};

SendingAccount sendingAccount(const NotifierContext &context, NoticeKind kind)
{
    SendingAccount account;
    account.hostText =
        context.mailServerText(context.servers.smtpHost, context.settings().text(Key::Mail::PortSmpt));
    QString domain = context.settings().text(Key::Mail::Domain);
    if (kind == NoticeKind::Test && (context.servers.smtpHost.isEmpty() || domain.isEmpty()))
        domain = context.servers.mailDomain;
    account.sender = context.settings().text(Key::Mail::UserId) + u'@' + domain;
    const QString password = MailPassword(account.hostText, context.settings().text(Key::Mail::UserCode));
    // The login string is the sender, a TAB, then sender:password, e.g. id@domain, TAB,
    // id@domain:password.
    account.senderAndLogin = account.sender + u'\t' + account.sender + u':' + password;
    return account;
}

} // namespace

ComposedNotice ComposeNotice(const NotifierContext &context, NoticeKind kind, const QString &number)
{
    QString pageLine;
    const QString webDomain = context.settings().text(Key::Ftp::Domain);
    // The page line appears only once a web domain is stored.
    if (!webDomain.isEmpty())
        pageLine = kLineEnd + QStringLiteral("http://www.") + webDomain + QStringLiteral("/web/") +
                   context.settings().text(Key::Mail::UserId) +
                   QStringLiteral("/ からも順番をご覧いただけます");
    ComposedNotice notice;
    switch (kind) {
    case NoticeKind::Registered:
        notice.subject = number + QStringLiteral("番の方へ");
        notice.body =
            context.settings().text(Key::Mail::Mssg1) + context.settings().text(Key::Mail::Mssg2) + pageLine;
        break;
    case NoticeKind::Approach:
        notice.subject = number + QStringLiteral("番の方へお知らせ");
        notice.body =
            context.settings().text(Key::Mail::Mssg3) + context.settings().text(Key::Mail::Mssg4) + pageLine;
        break;
    case NoticeKind::Refused:
        notice.subject = QStringLiteral("お知らせ");
        notice.body = QStringLiteral("大変申し訳ありませんがメール登録できませんでした。") + pageLine;
        break;
    case NoticeKind::Test:
        notice.subject = QStringLiteral("ZORVSYSTEM");
        // The test mail's body is only the line end and the closing line added below.
        break;
    }
    notice.body += kLineEnd + kClosingLine;
    return notice;
}

bool SendNotice(const NotifierContext &context, NoticeKind kind, const QString &recipient,
                const QString &number)
{
    const SendingAccount account = sendingAccount(context, kind);
    const ComposedNotice notice = ComposeNotice(context, kind, number);
    QString recipients = recipient;
    const QString copy = context.settings().text(Key::Mail::CcMail);
    // The copy goes out as a blind copy only when the copy type reads 1 and the address holds an
    // '@'.
    if (NumericValue(context.settings().text(Key::Mail::CcType)) == 1 && !copy.isEmpty() &&
        copy.contains(u'@'))
        recipients += QStringLiteral("\tbcc\t") + copy;
    // DAEMON@ is searched for in the whole recipient text, copy included. A skipped send answers
    // false, so a skipped approach notice is still counted.
    if (kind != NoticeKind::Test &&
        (recipient == account.sender || recipients.contains(QStringLiteral("DAEMON@"))))
        return false;

    const MailResult result =
        context.mail.sendMail(account.hostText, recipients, account.senderAndLogin, notice.subject,
                              notice.body, context.settings().text(Key::Rudodo1::UserName));
    if (result.ok())
        return false;
    const QString error = result.text();
    context.log(QStringLiteral("SND:") + error);
    context.noteFailure();
    // A refusal by the server is no network problem: the advice fits what happened.
    QString advice =
        QStringLiteral("\n\nインターネット環境の確認又は、メール送信ポート設定を変更してください。　　");
    // Only a refusal and a missing TLS get their own advice; every other failure gets the network
    // advice.
    if (result.failure == MailResult::Failure::Refused)
        advice = QStringLiteral("\n\nメールサーバーが送信を受け付けませんでした。宛先をご確認下さい。　　");
    else if (result.failure == MailResult::Failure::NoTls)
        advice = QStringLiteral(
            "\n\nメールサーバーが暗号化(TLS)に対応していないため、パスワードを送りませんでした。"
            "　　\n暗号化に対応していない古いサーバーを使う場合は、rudodo.ini の [NOTIFIER] に"
            "　　\nPLAIN LOGIN=1 と書いてください。　　");
    context.prompt->ask({QStringLiteral("エラー"),
                         QStringLiteral("メール送信できませんでした。　\nError : ") + error + advice,
                         MessagePrompt::Icon::Critical, MessagePrompt::Buttons::Ok,
                         MessagePrompt::Answer::Ok});
    return true;
}

void SendApproachNotice(const NotifierContext &context, const QString &line)
{
    // For example, "10:30:15012 a@b" gives issue time 10:30:15, number 012 and address a@b.
    const QString issuedAt = line.left(8);
    const QString number = line.mid(8, 3);
    const QString address = line.mid(11).trimmed();
    // An address from outside is used only when it is one plain address.
    if (!context.mail.isPlainAddress(address)) {
        context.log(QStringLiteral("SND:宛先が正しくないため送信しません ") + number + u' ' + address);
        return;
    }
    // The record key is the number, a TAB, then the issue time.
    if (!SendNotice(context, NoticeKind::Approach, address, number))
        CountNoticeSent(context, number + u'\t' + issuedAt);
}

void CountNoticeSent(const NotifierContext &context, const QString &key)
{
    const auto lock = ListLock::takeAfterWait(context.settingsPath(), context.waiter);
    // Without the lock, or without a settled day list, the count is not raised.
    if (!lock)
        return;
    const auto listPath = DayListPathIfSettled(context.installationFolder);
    if (!listPath)
        return;
    UpdateList(*listPath, MissingList::IsAnError, [&](const QByteArray &text) -> std::optional<QByteArray> {
        // The record is found by the key and a TAB in CP932 bytes; a missing or unreadable record
        // gives no new text.
        const auto span = FindRecord(text, toCp932(key) + '\t');
        if (!span)
            return std::nullopt;
        auto record = ListRecord::fromLine(RecordLine(text, *span));
        if (!record)
            return std::nullopt;
        // The count goes up by one through NumericValue, e.g. 2 becomes 3.
        record->setField(ListRecord::NoticeCount,
                         QString::number(NumericValue(record->field(ListRecord::NoticeCount)) + 1));
        return ReplaceRecord(text, *span, *record);
    });
}
