// Measures the approach notices on a fresh installation (see bench/run.sh): a station with
// turnwatch, real SMTP and POP3 servers on 127.0.0.1 (as the tests start them).
//   approach_times INSTALLATION [CALLS] [REGISTRATIONS] [IDLE_SECONDS]
// (11) ticket called -> approach mail accepted by the SMTP server, (12) registration mail in
// the box -> record updated, (13) idle turnwatch CPU and resident memory.
//   approach_times INSTALLATION soak KILLS
// calls KILLS tickets one after the other and kills turnwatch or the notifier (SIGKILL) at
// a random moment after each call, starting turnwatch again as a service manager would;
// then counts the approach mails of each ticket: doubled ones and lost ones.
#include "MailServers.h"
#include "Waiting.h"
#include "daylist/ReceptionList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

double percentile(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty()
               ? 0
               : values[std::min<qsizetype>(values.size() - 1, qsizetype(values.size() * share))];
}

// CPU seconds and resident MB of a process, from /proc.
double cpuSeconds(qint64 pid)
{
    const QList<QByteArray> fields =
        readAll(QStringLiteral("/proc/%1/stat").arg(pid)).split(')').last().split(' ');
    return (fields.value(12).toDouble() + fields.value(13).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double residentMb(qint64 pid)
{
    for (const QByteArray &line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

qint64 pidOf(const QString &program)
{
    QProcess finder;
    finder.start("pgrep", {"-f", "^" + program});
    finder.waitForFinished(5000);
    return finder.readAllStandardOutput().trimmed().split('\n').value(0).toLongLong();
}

int approachMailsTo(MailServers &servers, const QString &address)
{
    int found = 0;
    for (const QJsonValue &value : servers.messages())
        found += value.toObject()["to"].toString().contains(address) &&
                 value.toObject()["subject"].toString().endsWith("番の方へお知らせ");
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return 2;
    const bool soak = arguments.value(2) == "soak";
    const int calls = soak ? arguments.value(3, "200").toInt() : arguments.value(2, "20").toInt();
    const int registrations = soak ? 0 : arguments.value(3, "5").toInt();
    const int idleSeconds = arguments.value(4, "300").toInt();
    QTemporaryDir work;
    work.setAutoRemove(qEnvironmentVariableIsEmpty("RUDODO_BENCH_KEEP")); // kept to look into
    const QString folder = work.filePath("shop");
    QProcess::execute("cp", {"-a", arguments[1], folder});
    QDir(folder).mkpath("temp");
    QDir(folder).mkpath("Log");
    MailServers servers("Zv123456");
    if (!servers.isRunning()) {
        std::fprintf(stderr, "mail servers: %s\n", qPrintable(servers.error()));
        return 1;
    }
    write(folder + "/hkserver.ini", "0001 127.0.0.1\r\n0002 127.0.0.1\r\n0003 zorvmail.test\r\n");
    write(folder + "/rudodo.ini",
          "[USER INFOMATION]\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n[DISPLAY INFOMATION]\r\n"
          "TALK SELECT=0\r\n[MAIL INFOMATION]\r\nUSER ID=shop\r\nUSER "
          "CODE=ABC123456\r\nDOMAIN=zorvmail.test\r\n"
          "MAIL AUTO=0\r\nPORT SMPT=" +
              QByteArray::number(servers.smtpPort()) +
              "\r\nPORT POP3=" + QByteArray::number(servers.pop3Port()) + "\r\n");
    const QString list = folder + "/temp/" + QDate::currentDate().toString("yyMMdd") + ".tmp";
    for (int number = 1; number <= calls + registrations; ++number)
        write(list, QStringLiteral("%1\t09:00:%2\t\t\t\t%3\t\t\t9%4\t\t\r\n")
                        .arg(number, 3, 10, QChar('0'))
                        .arg(number % 60, 2, 10, QChar('0'))
                        .arg(number <= calls ? QStringLiteral("c%1@example.jp").arg(number) : QString())
                        .arg(number, 5, 10, QChar('0'))
                        .toLatin1());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess station;
    station.setProcessEnvironment(environment);
    // Nobody reads what it says: a full pipe would stop it.
    station.setStandardOutputFile(QProcess::nullDevice());
    station.setStandardErrorFile(QProcess::nullDevice());
    station.start(folder + "/callboard", {});
    // The station is up once its display is open (bit 4 of "FORM"); codes handed over
    // before that would be cleared away as left over.
    WaitUntil([&] { return readAll(folder + "/rudodo.ini").contains("FORM=4"); }, 30000);
    WaitUntil([&] { return pidOf(folder + "/turnwatch") != 0; }, 30000);

    if (soak) {
        QRandomGenerator random(12345);
        int kills = 0;
        for (int number = 1; number <= calls; ++number) {
            write(folder + "/hkcode.tmp",
                  (QStringLiteral("A0%1").arg(number, 3, 10, QChar(u'0')) + QStringLiteral("736565B\r\n"))
                      .toLatin1());
            QThread::msleep(random.bounded(200, 1500));
            const qint64 victim = pidOf(folder + (random.bounded(2) ? "/notifier" : "/turnwatch"));
            if (victim != 0 && ::kill(pid_t(victim), SIGKILL) == 0)
                ++kills;
            if (pidOf(folder + "/turnwatch") == 0 || victim != 0) {
                QThread::msleep(50);
                QProcess::startDetached(folder + "/turnwatch", {QString()}, folder);
            }
        }
        // Time to settle: a minute without kills (refused ones come again after a minute).
        QThread::sleep(90);
        int doubled = 0, lost = 0;
        for (int number = 1; number <= calls; ++number) {
            const int mails = approachMailsTo(servers, QStringLiteral("c%1@example.jp").arg(number));
            doubled += mails > 1;
            lost += mails == 0;
        }
        std::printf("soak: %d tickets called, %d kills of turnwatch or the notifier: %d doubled, %d lost\n",
                    calls, kills, doubled, lost);
        station.terminate();
        station.waitForFinished(10000);
        return doubled == 0 ? 0 : 1;
    }
    QList<double> called;
    for (int number = 1; number <= calls; ++number) {
        const QString address = QStringLiteral("c%1@example.jp").arg(number);
        QElapsedTimer timer;
        timer.start();
        write(folder + "/hkcode.tmp",
              (QStringLiteral("A0%1").arg(number, 3, 10, QChar(u'0')) + QStringLiteral("736565B\r\n"))
                  .toLatin1());
        WaitUntil([&] { return approachMailsTo(servers, address) > 0; }, 60000);
        called << timer.elapsed() / 1000.0;
    }
    QList<double> registered;
    for (int at = 0; at < registrations; ++at) {
        const int number = calls + 1 + at;
        const QString digits = QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'));
        const QString subject = digits + QStringLiteral("900") + digits; // number and ticket code
        QElapsedTimer timer;
        timer.start();
        servers.put({QJsonObject{{"from", QStringLiteral("r%1@example.jp").arg(number)},
                                 {"subject", subject},
                                 {"date", QDateTime::currentDateTime().toString(Qt::RFC2822Date)},
                                 {"id", subject}}});
        WaitUntil(
            [&] {
                return !ReadListRecords(list).value(number - 1).trimmed(ListRecord::MailAddress).isEmpty();
            },
            150000);
        registered << timer.elapsed() / 1000.0;
    }
    const qint64 watch = pidOf(folder + "/turnwatch");
    const double before = cpuSeconds(watch);
    QThread::sleep(idleSeconds);
    const double idle = (cpuSeconds(watch) - before) * 3600 / idleSeconds;
    std::printf("%-58s %14s %12s\n", "measure", "measured", "target");
    std::printf("%-58s %7.1f / %4.1f s %12s\n", "(11) ticket called -> approach mail accepted, p50 / p95",
                percentile(called, 0.5), percentile(called, 0.95), "p95 <= 5 s");
    std::printf("%-58s %7.0f / %4.0f s %12s\n", "(12) registration mail -> record updated, p50 / p95",
                percentile(registered, 0.5), percentile(registered, 0.95), "p95 <= 70 s");
    std::printf("%-58s %14.1f %12s\n", "(13) idle turnwatch CPU-s/h (notifier runs apart)", idle, "<= 2");
    std::printf("%-58s %14.0f %12s\n", "(13) idle turnwatch resident MB", residentMb(watch), "<= 30");
    station.terminate();
    station.waitForFinished(10000);
    return 0;
}
