/*
 * Runs the mail connection test as a chain of boxes: a confirmation that can cancel, a test mail
 * to the installation's own address, two pauses, then the mailbox listed and emptied. The test
 * passes only when a listed entry carries the test subject.
 */
#include "MailConnectionTest.h"

#include "Intake.h"
#include "Notices.h"
#include "settings/IniRedWrt.h"

namespace {

const QString kTestTitle = QStringLiteral("接続テスト");

void inform(const NotifierContext &context, const QString &text)
{
    context.prompt->ask({kTestTitle, text, MessagePrompt::Icon::Information, MessagePrompt::Buttons::Ok,
                         MessagePrompt::Answer::Ok});
}

} // namespace

bool RunMailConnectionTest(const NotifierContext &context)
{
    // The address uses the service's mail domain, not the stored one.
    const QString address = context.settings().text(Key::Mail::UserId) + u'@' + context.servers.mailDomain;
    const auto start = context.prompt->ask(
        {QStringLiteral("接続確認"),
         QStringLiteral("メールの接続テストを行います。　　\n\nウィルス駆除ソフト及び、ファイヤウォール等が警"
                        "告表示を　　\n"
                        "出した場合、「お知らせメール(システム名:notifier)」に　　\n"
                        "関する警告であれば、必ず制限を解除して下さい。　　"),
         MessagePrompt::Icon::Information, MessagePrompt::Buttons::OkCancel, MessagePrompt::Answer::Ok});
    if (start != MessagePrompt::Answer::Ok)
        return false;
    inform(context,
           QStringLiteral(
               "送信テストを行います。　　\n\n完了メッセージが表示されるまで、　　\nしばらくお待ち下さい。"));
    if (SendNotice(context, NoticeKind::Test, address, QString()))
        return false; // the error box has been shown
    inform(context, QStringLiteral("送信テストが完了しました。　　"));
    context.pause(1000);
    inform(context, QStringLiteral("続けて受信テストを行います。　　"));
    context.pause(2000);

    Intake intake(context);
    intake.listing().clear();
    // The test flag makes the listing fall back to the service domain; a failed LIST leaves
    // nothing, and the test fails.
    intake.pop3Command(true, QStringLiteral("LIST"));
    bool passed = false;
    const QStringList listing = intake.listing();
    // Every entry is deleted, last first, whether or not it is the test mail; each test mail found
    // writes the domain again.
    for (qsizetype index = listing.size() - 1; index >= 0; --index) {
        if (listing[index].trimmed().contains(QStringLiteral("Subject: ZORVSYSTEM"))) {
            context.writeSetting(Key::Mail::Domain, context.servers.mailDomain);
            passed = true;
        }
        intake.pop3Command(true, QStringLiteral("DELE ") + QString::number(index + 1));
    }
    inform(context, passed ? QStringLiteral("接続テストが完了しました。　　")
                           : QStringLiteral(
                                 "受信テストに問題がありました。　　しばらく待ってもう一度行って下さい。　"));
    return passed;
}
