#include "NotifierJobs.h"

#include "AtomicFile.h"
#include "IniRedWrt.h"
#include "Intake.h"
#include "MailTest.h"
#include "Notices.h"
#include "NumericValue.h"
#include "PathResolver.h"
#include "TextEncoding.h"

#include <QFile>

namespace {

void runWebJob(const NotifierContext &context, bool test = false, bool endOfDay = false)
{
    if (context.webJob)
        context.webJob(test, endOfDay);
}

} // namespace

void SendApproachNotices(const NotifierContext &context)
{
    if (NumericValue(context.setting(Section::User, "M_CONCT")) != 0)
        return;
    const QString path = ResolvePath(JoinPath(context.installationFolder, QStringLiteral("sender.tmp")));
    QByteArray bytes;
    if (ReadWholeFile(path, bytes) == ReadResult::Missing)
        return;
    for (QString line : fromCp932(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() >= 13 && line.contains(u'@'))
            SendApproachNotice(context, line);
    }
    QFile::remove(path);
}

void RunNotifierJob(const NotifierContext &context, NotifierJob job)
{
    switch (job) {
    case NotifierJob::ReceiveAndNotify: {
        Intake intake(context);
        intake.receiveApplications();
        SendApproachNotices(context);
        runWebJob(context);
        break;
    }
    case NotifierJob::WebPage:
        runWebJob(context);
        break;
    case NotifierJob::MailTest:
        RunMailTest(context);
        break;
    case NotifierJob::EndOfDayPage:
    case NotifierJob::WebTest:
        context.writeSetting(Section::Ftp, "FTP BACK", QString());
        runWebJob(context, job == NotifierJob::WebTest, job == NotifierJob::EndOfDayPage);
        context.writeSetting(Section::Ftp, "FTP BACK", QString());
        break;
    }
}
