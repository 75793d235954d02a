/*
 * Dispatches a notifier start to its job and sends the approach notices queued in sender.tmp. The
 * receive job runs intake, then the notices, then the web job, in that fixed order. The end-of-day
 * and web-test jobs empty FTP BACK around the web job. sender.tmp is consumed one line per pass:
 * each line is sent, then cut out by takeOutHandled, which keeps the bytes appended while the line
 * was being sent.
 */
#include "NotifierJobs.h"

#include "Intake.h"
#include "MailConnectionTest.h"
#include "Notices.h"
#include "files/AtomicFile.h"
#include "files/PathResolver.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QFile>

namespace {

void runWebJob(const NotifierContext &context, WebRun run = WebRun::StatusPage)
{
    if (context.webJob)
        context.webJob(run);
}

} // namespace

namespace {

// Takes the first `handled` bytes out of the file, keeping what was appended meanwhile.
bool takeOutHandled(const QString &path, const QByteArray &read, qsizetype handled)
{
    // When every read byte was handled and the file still holds exactly those bytes, it is
    // deleted. Otherwise the code falls through to a rewrite.
    const QByteArray rest = read.mid(handled);
    if (rest.isEmpty()) {
        QByteArray current;
        if (ReadWholeFile(path, current) == ReadResult::Ok && current == read)
            return QFile::remove(path);
    }
    QByteArray carried;
    // The lambda answers only the bytes added since its last call, because `carried` remembers
    // earlier additions and skips them. It answers nullopt when the file no longer begins with the
    // read bytes plus those additions.
    return ReplaceFileAtomically(path, rest, [&]() -> std::optional<QByteArray> {
        QByteArray current;
        if (ReadWholeFile(path, current) != ReadResult::Ok || !current.startsWith(read + carried))
            return std::nullopt;
        const QByteArray added = current.mid(read.size() + carried.size());
        carried += added;
        return added;
    });
}

} // namespace

void SendApproachNotices(const NotifierContext &context)
{
    // Any nonzero MConct value leaves sender.tmp untouched.
    if (NumericValue(context.settings().text(Key::User::MConct)) != 0)
        return;
    const QString path = ResolvePath(JoinPath(context.installationFolder, QStringLiteral("sender.tmp")));
    while (!TerminationRequested()) {
        QByteArray bytes;
        // A missing or unreadable file ends the loop, because then nothing is queued.
        if (ReadWholeFile(path, bytes) != ReadResult::Ok)
            return;
        if (bytes.isEmpty()) {
            QFile::remove(path);
            return;
        }
        // `handled` covers one line and its LF, or the whole rest when the last line has no LF.
        // For example, "abc\ndef" gives end 3 and handled 4.
        const qsizetype end = bytes.indexOf('\n');
        const qsizetype handled = end < 0 ? bytes.size() : end + 1;
        QString line = fromCp932(bytes.left(handled));
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        // A shorter line, or one without "@", is not sent but is still taken out below.
        if (line.size() >= 13 && line.contains(u'@'))
            SendApproachNotice(context, line);
        // A send cut short by the end of the program stays for the next run.
        if (TerminationRequested())
            return;
        // A line that cannot be taken out would be sent again and again: stop instead.
        if (!takeOutHandled(path, bytes, handled)) {
            context.log(QStringLiteral("SND:sender.tmp を書き換えられません"));
            context.noteFailure();
            return;
        }
    }
}

void RunNotifierJob(const NotifierContext &context, NotifierJob job)
{
    switch (job) {
    case NotifierJob::ReceiveAndNotify: {
        Intake intake(context);
        intake.receiveApplications();
        SendApproachNotices(context);
        // The web job runs here even when intake or the notices had failures; those failures are
        // only counted.
        runWebJob(context);
        break;
    }
    case NotifierJob::WebPage:
        runWebJob(context);
        break;
    case NotifierJob::MailConnectionTest:
        // A failed mail test counts toward the run's failures; the job itself still ends normally.
        if (!RunMailConnectionTest(context))
            context.noteFailure();
        break;
    case NotifierJob::EndOfDayPage:
    case NotifierJob::WebTest:
        // Emptying FTP BACK before and after leaves no build time behind, for which PageIsFresh
        // answers false.
        context.writeSetting(Key::Ftp::FtpBack, QString());
        runWebJob(context, job == NotifierJob::WebTest ? WebRun::Test : WebRun::EndOfDay);
        context.writeSetting(Key::Ftp::FtpBack, QString());
        break;
    }
}
