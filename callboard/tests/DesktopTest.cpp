// The station and the keypad on a desktop with a real window manager (Xvfb and openbox):
// placement inside the screen, frame included, and the keep-in-front rules.
#include "IniRedWrt.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

class DesktopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool", "xclock"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is missing: run through scripts/test.sh";
        }
        QString error;
        ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString();
        // Xvfb picks a free display and tells which on the descriptor it is given.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(
            "sh", {"-c", QStringLiteral("exec Xvfb -displayfd 1 -screen 0 %1x%2x24 -nolisten tcp 2>/dev/null")
                             .arg(kScreenWidth)
                             .arg(kScreenHeight)});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        display = ':' + QString::fromLatin1(server.readLine()).trimmed();
        environment = ProgramEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
        ASSERT_TRUE(WaitUntil([&] { return !run("xprop", {"-root"}).isEmpty(); }, 10000))
            << "no X server on " << display.toStdString();
        windowManager.setProcessEnvironment(environment);
        windowManager.setProcessChannelMode(QProcess::MergedChannels);
        windowManager.start("openbox", {"--sm-disable"});
        const bool managed = WaitUntil(
            [&] {
                return windowManager.state() == QProcess::NotRunning ||
                       run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            30000);
        ASSERT_TRUE(managed && windowManager.state() == QProcess::Running)
            << "openbox on " << display.toStdString() << ": " << windowManager.readAll().toStdString();
    }
    void TearDown() override
    {
        for (QProcess *process : {&clock, &station, &windowManager, &server}) {
            // Asked first: a server that is killed leaves its socket behind.
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    void start(QProcess &process, const QString &program, const QStringList &arguments = {})
    {
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // The managed window whose title is `title`; 0 when there is none.
    qulonglong windowTitled(const QString &title)
    {
        const QString clients = run("xprop", {"-root", "_NET_CLIENT_LIST"});
        static const QRegularExpression id("0x[0-9a-f]+");
        for (auto it = id.globalMatch(clients.mid(clients.indexOf('#'))); it.hasNext();) {
            const QString window = it.next().captured();
            if (run("xprop", {"-id", window, "_NET_WM_NAME", "WM_NAME"}).contains('"' + title + '"'))
                return window.toULongLong(nullptr, 16);
        }
        return 0;
    }
    qulonglong activeWindow()
    {
        const QString active = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        return active.mid(active.lastIndexOf(' ') + 1).trimmed().toULongLong(nullptr, 16);
    }
    // The window with its frame: left, top, right and bottom edges on the screen.
    QRect frameOf(qulonglong window)
    {
        const QString id = "0x" + QString::number(window, 16);
        const QString info = run("xwininfo", {"-id", id});
        const auto number = [&](const char *label) {
            const QRegularExpression pattern(QString::fromLatin1(label) + ":\\s+(-?\\d+)");
            return pattern.match(info).captured(1).toInt();
        };
        const QStringList extents =
            run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',', Qt::SkipEmptyParts);
        const int left = extents.value(0).trimmed().toInt(), right = extents.value(1).trimmed().toInt();
        const int top = extents.value(2).trimmed().toInt(), bottom = extents.value(3).trimmed().toInt();
        return QRect(QPoint(number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top),
                     QPoint(number("Absolute upper-left X") + number("Width") - 1 + right,
                            number("Absolute upper-left Y") + number("Height") - 1 + bottom));
    }
    // Gives the focus to a window of another program, as a click of the user would.
    void focusAnotherWindow()
    {
        if (clock.state() == QProcess::NotRunning)
            start(clock, "xclock", {"-title", "other"});
        ASSERT_TRUE(WaitUntil([&] { return windowTitled("other") != 0; }, 10000));
        const qulonglong other = windowTitled("other");
        // "--sync" returns once the focus is there; the keep-in-front rules may take it
        // back at once, so the active window is not looked at here.
        run("xdotool", {"windowfocus", "--sync", QString::number(other)});
    }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    QProcessEnvironment environment;
    QString display;
    QProcess server, windowManager, station, clock;
};

TEST_F(DesktopTest, WindowsStayOnScreenAndInFront)
{
    // A framed station whose stored size (in twips) is far larger than this screen.
    WriteBytes(settings, "[USER INFOMATION]\r\nK_ANNAI=1\r\nWIDTH=40000\r\nHEIGHT=30000\r\n"
                         "[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n[DISPLAY INFOMATION]\r\nTOUCH IMAGE=3\r\n");
    start(station, folder.filePath("callboard"));
    ASSERT_TRUE(WaitUntil([&] { return windowTitled("番号呼出") && windowTitled("番号管理"); }, 15000));
    const qulonglong stationWindow = windowTitled("番号呼出");
    const qulonglong keypad = windowTitled("番号管理");
    QThread::msleep(1500); // the placement is made again once the frames are known

    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    for (qulonglong window : {stationWindow, keypad}) {
        const QRect frame = frameOf(window);
        EXPECT_TRUE(screen.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
    // The keypad sits in the bottom right corner.
    EXPECT_EQ(frameOf(keypad).bottomRight(), screen.bottomRight());

    // While the keypad is open it comes back to the front; without it the display does.
    focusAnotherWindow();
    EXPECT_TRUE(WaitUntil([&] { return activeWindow() == keypad; }, 4000));
    // The keypad ends (stopped by the system, so without its question).
    const QString pid =
        run("xprop", {"-id", QString::number(keypad), "_NET_WM_PID"}).section('=', 1).trimmed();
    ASSERT_GT(pid.toInt(), 0);
    ::kill(pid.toInt(), SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return ReadSetting("USER INFOMATION", "FORM", settings) == "4"; }, 5000));
    focusAnotherWindow();
    EXPECT_TRUE(WaitUntil([&] { return activeWindow() == stationWindow; }, 4000));
}

// The message band as the screen shows it: the text runs (the X server draws it) and a
// double click on it still reaches the station, which ends.
TEST_F(DesktopTest, MessageBandRunsAndTakesTheDoubleClick)
{
    WriteBytes(settings, "[USER INFOMATION]\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n"
                         "[DISPLAY INFOMATION]\r\nTOUCH IMAGE=0\r\nMSSG 1=" +
                             Sjis("※このメッセージをダブルクリックすると、この画面を終了できます。") +
                             "\r\n");
    start(station, folder.filePath("callboard"));
    ASSERT_TRUE(WaitUntil([&] { return windowTitled("番号呼出") != 0; }, 15000));
    QThread::msleep(1500);
    // The band lies along the foot of the full-screen station.
    const QString strip = QStringLiteral("%1x20+0+%2").arg(kScreenWidth).arg(kScreenHeight - 20);
    const auto band = [&] {
        QProcess grab;
        grab.setProcessEnvironment(environment);
        grab.start("import",
                   {"-display", display, "-window", "root", "-crop", strip, "-depth", "8", "gray:-"});
        grab.waitForFinished(10000);
        return grab.readAllStandardOutput();
    };
    const QByteArray first = band();
    QThread::msleep(500);
    const QByteArray second = band();
    ASSERT_EQ(first.size(), kScreenWidth * 20);
    // A few seconds after the start the text has come in from the right only: the left
    // half of the band is still plain background, on every row.
    for (int row = 0; row < 20; ++row) {
        const QByteArray left = first.mid(row * kScreenWidth + 8, kScreenWidth / 2); // past the bar edge
        EXPECT_EQ(left.count(left.front()), left.size()) << "row " << row;
    }
    const auto [darkest, lightest] =
        std::minmax_element(first.cbegin(), first.cend(), [](char a, char b) { return uchar(a) < uchar(b); });
    EXPECT_GT(uchar(*lightest) - uchar(*darkest), 100); // text on the band, not an empty strip
    EXPECT_NE(first, second);                           // and it moved

    run("xdotool", {"mousemove", QString::number(kScreenWidth / 2), QString::number(kScreenHeight - 10),
                    "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitCode(), 0);
}

} // namespace
