/*
 * Runs one web job and answers whether the status page went up. The test run wraps the work in
 * message boxes: a confirmation that can cancel, a wait notice, and a closing box with the
 * outcome. The page is built only when an FTP user and code are set. For runs other than the
 * status page it is rewritten with the end message. It is then uploaded in one FTP session that
 * also fetches the news and the server settings before closing.
 */
#include "WebJob.h"

#include "FtpSession.h"
#include "StatusPage.h"
#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "settings/IniRedWrt.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kTestTitle = QStringLiteral("接続テスト");

} // namespace

bool RunWebJob(const NotifierContext &context, WebRun run)
{
    const bool test = run == WebRun::Test;
    // Cancel here ends the test before anything is built or sent, and no closing box is shown.
    if (test) {
        const auto start = context.prompt->ask(
            {QStringLiteral("接続確認"),
             QStringLiteral("Ｗｅｂの接続テストを行います。　　\n\nウィルス駆除ソフト及び、ファイヤウォール等"
                            "が警告表示を　　\n"
                            "出した場合、「お知らせWeb(システム名:notifier)」に　　\n"
                            "関する警告であれば、必ず制限を解除して下さい。　　"),
             MessagePrompt::Icon::Information, MessagePrompt::Buttons::OkCancel, MessagePrompt::Answer::Ok});
        if (start != MessagePrompt::Answer::Ok)
            return false;
        context.prompt->ask({kTestTitle,
                             QStringLiteral("接続テストを行います。　　\n\n完了メッセージが表示されるまで、　"
                                            "　\nしばらくお待ち下さい。"),
                             MessagePrompt::Icon::Information, MessagePrompt::Buttons::Ok,
                             MessagePrompt::Answer::Ok});
    }

    bool passed = false;
    // Without both an FTP user and an FTP code nothing is built or sent, and the answer stays
    // false.
    if (!context.settings().text(Key::Ftp::FtpUser).isEmpty() &&
        !context.settings().text(Key::Ftp::FtpCode).isEmpty()) {
        const QString pageName = BuildStatusPage(context);
        const QString page = ResolvePath(JoinPath(context.installationFolder, pageName));
        // The built page is decoded from CP932, given the end message (marker from Mssg2, text
        // from FtpMssge) and replaced atomically; a page that cannot be read is uploaded as built.
        if (run != WebRun::StatusPage) {
            QByteArray bytes;
            const QString marker = context.settings().text(Key::Display::Mssg2);
            if (ReadWholeFile(page, bytes) == ReadResult::Ok)
                ReplaceFileAtomically(page,
                                      toCp932(ApplyEndMessage(fromCp932(bytes), marker,
                                                              context.settings().text(Key::Ftp::FtpMssge))));
        }
        // A page that is not on disk opens no session and notes no failure.
        if (QFileInfo::exists(page)) {
            FtpSession session(context);
            if (session.openFtpSession()) {
                // Only a successful upload deletes the local page and stores the web domain, which
                // ComposeNotice later reads for its page line.
                if (session.uploadFile(context.installationFolder, pageName)) {
                    QFile::remove(page);
                    context.writeSetting(Key::Ftp::Domain, context.servers.webDomain);
                    passed = true;
                }
                if (!passed)
                    context.noteFailure();
                // News and server settings are fetched whatever the upload did.
                session.fetchNews();
                session.fetchServerSettings();
                session.closeSession();
                context.log(QStringLiteral("FTP:CLOSE"));
            } else {
                context.noteFailure();
            }
        }
    }

    if (test) {
        context.prompt->ask(
            {kTestTitle,
             passed
                 ? QStringLiteral("接続テストが完了しました。　　")
                 : QStringLiteral("接続テストに問題がありました。　　しばらく待ってもう一度行って下さい。　"),
             MessagePrompt::Icon::Information, MessagePrompt::Buttons::Ok, MessagePrompt::Answer::Ok});
    }
    return passed;
}
