// The station and the keypad on a desktop with a real window manager (Xvfb and openbox):
// placement inside the screen, frame included, and the keep-in-front rules.
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "settings/IniRedWrt.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

class DesktopTest : public testing::Test
{
protected:
    void SetUp() override { startDesktop(1280, 720); }
    void startDesktop(int width, int height)
    {
        screenWidth = width;
        screenHeight = height;
        for (const char *tool : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool", "xclock"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is missing: run through scripts/test.sh";
        }
        ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
        // Xvfb picks a free display and tells which on the descriptor it is given. It must not
        // reset when its last client leaves: a client that connects during the reset (openbox
        // right after the probe below) is turned away.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(
            "sh", {"-c", QStringLiteral(
                             "exec Xvfb -displayfd 1 -noreset -screen 0 %1x%2x24 -nolisten tcp 2>/dev/null")
                             .arg(screenWidth)
                             .arg(screenHeight)});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        display = ':' + QString::fromLatin1(server.readLine()).trimmed();
        environment = ProgramEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
        ASSERT_TRUE(WaitUntil([&] { return !run("xprop", {"-root"}).isEmpty(); }, 10000))
            << "no X server on " << display.toStdString();
        // openbox now and then fails to open a display that has just answered: it is started
        // again rather than failing the test.
        bool managed = false;
        for (int attempt = 0; attempt < 3 && !managed; ++attempt) {
            windowManager.setProcessEnvironment(environment);
            windowManager.setProcessChannelMode(QProcess::MergedChannels);
            windowManager.start("openbox", {"--sm-disable"});
            managed =
                WaitUntil(
                    [&] {
                        return windowManager.state() == QProcess::NotRunning ||
                               run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
                    },
                    30000) &&
                windowManager.state() == QProcess::Running;
        }
        ASSERT_TRUE(managed) << "openbox on " << display.toStdString() << ": "
                             << windowManager.readAll().toStdString();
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

    // The windows from bottom to top, as the window manager stacks them.
    QList<qulonglong> stacking()
    {
        QList<qulonglong> windows;
        const QString list = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        static const QRegularExpression id("0x[0-9a-f]+");
        for (auto it = id.globalMatch(list.mid(list.indexOf('#'))); it.hasNext();)
            windows << it.next().captured().toULongLong(nullptr, 16);
        return windows;
    }
    bool isAbove(qulonglong window)
    {
        return run("xprop", {"-id", QString::number(window), "_NET_WM_STATE"})
            .contains("_NET_WM_STATE_ABOVE");
    }
    void screenshot(const QString &name)
    {
        const QString folderForShots = qEnvironmentVariable("RUDODO_SCREENSHOT_DIR");
        if (!folderForShots.isEmpty())
            run("import", {"-display", display, "-window", "root", folderForShots + '/' + name});
    }

    int screenWidth = 1280;
    int screenHeight = 720;
    TestInstallationFolder folder;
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

    const QRect screen(0, 0, screenWidth, screenHeight);
    // The placement is made again once the frames are known.
    WaitUntil(
        [&] {
            return screen.contains(frameOf(stationWindow)) && screen.contains(frameOf(keypad)) &&
                   frameOf(keypad).bottomRight() == screen.bottomRight();
        },
        10000);
    for (qulonglong window : {stationWindow, keypad}) {
        const QRect frame = frameOf(window);
        EXPECT_TRUE(screen.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
    // The keypad sits in the bottom right corner.
    EXPECT_EQ(frameOf(keypad).bottomRight(), screen.bottomRight());

    // While the keypad is open it stays visible above the others without taking the
    // keyboard from the window the user chose; without it the display takes the front.
    focusAnotherWindow();
    EXPECT_TRUE(isAbove(keypad));
    EXPECT_FALSE(WaitUntil([&] { return activeWindow() == keypad; }, 3000));
    EXPECT_EQ(stacking().last(), keypad);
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
    // The band lies along the foot of the full-screen station.
    const QString strip = QStringLiteral("%1x20+0+%2").arg(screenWidth).arg(screenHeight - 20);
    const auto band = [&] {
        QProcess grab;
        grab.setProcessEnvironment(environment);
        grab.start("import",
                   {"-display", display, "-window", "root", "-crop", strip, "-depth", "8", "gray:-"});
        grab.waitForFinished(10000);
        return grab.readAllStandardOutput();
    };
    const auto hasText = [](const QByteArray &grey) {
        const auto [darkest, lightest] = std::minmax_element(
            grey.cbegin(), grey.cend(), [](char a, char b) { return uchar(a) < uchar(b); });
        return !grey.isEmpty() && uchar(*lightest) - uchar(*darkest) > 100;
    };
    QByteArray first;
    WaitUntil([&] { return hasText(first = band()); }, 15000);
    ASSERT_EQ(first.size(), screenWidth * 20);
    // A few seconds after the start the text has come in from the right only: the left
    // half of the band is still plain background, on every row.
    for (int row = 0; row < 20; ++row) {
        const QByteArray left = first.mid(row * screenWidth + 8, screenWidth / 2); // past the bar edge
        EXPECT_EQ(left.count(left.front()), left.size()) << "row " << row;
    }
    EXPECT_TRUE(hasText(first));                                    // text on the band, not an empty strip
    EXPECT_TRUE(WaitUntil([&] { return band() != first; }, 10000)); // and it moves

    run("xdotool", {"mousemove", QString::number(screenWidth / 2), QString::number(screenHeight - 10),
                    "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitCode(), 0);
}

// One screen shared by the station and its keypad, from a fresh installation: the first
// start's message and settings dialog, OK, and the later starts framed and full screen. The
// keypad covers nothing of the display, every dialog stays above it, and typing stays in
// the window the user clicked.
class OneScreenTest : public DesktopTest, public testing::WithParamInterface<QSize>
{
protected:
    void SetUp() override { startDesktop(GetParam().width(), GetParam().height()); }

    // Station and keypad side by side, each inside the screen, the keypad in the "above" layer.
    void expectSideBySide(const char *phase)
    {
        ASSERT_TRUE(WaitUntil([&] { return windowTitled("番号呼出") && windowTitled("番号管理"); }, 20000))
            << phase;
        const qulonglong stationWindow = windowTitled("番号呼出"), keypad = windowTitled("番号管理");
        const QRect screen(0, 0, screenWidth, screenHeight);
        // The placement is made again once the frames are known.
        WaitUntil(
            [&] {
                const QRect stationFrame = frameOf(stationWindow), keypadFrame = frameOf(keypad);
                return screen.contains(stationFrame) && screen.contains(keypadFrame) &&
                       !stationFrame.intersects(keypadFrame) &&
                       keypadFrame.bottomRight() == screen.bottomRight();
            },
            10000);
        const QRect stationFrame = frameOf(stationWindow), keypadFrame = frameOf(keypad);
        EXPECT_TRUE(screen.contains(stationFrame)) << phase;
        EXPECT_TRUE(screen.contains(keypadFrame)) << phase;
        EXPECT_FALSE(stationFrame.intersects(keypadFrame)) << phase;
        EXPECT_EQ(keypadFrame.bottomRight(), screen.bottomRight()) << phase;
        EXPECT_GE(keypadFrame.width(), 300) << phase; // usable with a finger
        EXPECT_TRUE(isAbove(keypad)) << phase;
    }
    void endStationAndKeypad()
    {
        if (const qulonglong keypad = windowTitled("番号管理")) {
            const QString pid =
                run("xprop", {"-id", QString::number(keypad), "_NET_WM_PID"}).section('=', 1).trimmed();
            ::kill(pid.toInt(), SIGTERM);
        }
        station.terminate();
        ASSERT_TRUE(station.waitForFinished(10000));
        ASSERT_TRUE(WaitUntil([&] { return !windowTitled("番号管理"); }, 10000));
    }
};

TEST_P(OneScreenTest, KeypadBesideTheDisplayAndDialogsAboveIt)
{
    const QString size = QStringLiteral("%1x%2").arg(screenWidth).arg(screenHeight);
    // First start: the first-run message, then the settings dialog with its first-use notice.
    start(station, folder.filePath("callboard"));
    // The first-run message (titled like the station, whose frame is not up yet) is answered
    // while it has the keyboard, and never after: a Return more would press the dialog's OK.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (windowTitled("発券情報の設定"))
                return true;
            const QString active = run("xprop", {"-id", QString::number(activeWindow()), "_NET_WM_NAME"});
            if (active.contains("\"番号呼出\""))
                run("xdotool", {"key", "Return"}); // "はじめてお使いの方は…"
            return false;
        },
        20000));
    ASSERT_TRUE(WaitUntil([&] { return windowTitled("呼出設定") != 0; }, 10000));
    const qulonglong dialog = windowTitled("発券情報の設定");
    ASSERT_NE(dialog, 0u);
    run("xdotool", {"key", "Return"}); // the notice's OK
    ASSERT_TRUE(WaitUntil([&] { return !windowTitled("呼出設定"); }, 10000));
    run("xdotool", {"key", "Return"}); // the dialog's OK
    expectSideBySide("first start");
    screenshot("one-screen-" + size + "-first.png");

    // The dialog opened from the display (a click on the shop name) comes above the keypad,
    // and what staff type slowly into it stays there.
    const QRect stationFrame = frameOf(windowTitled("番号呼出"));
    run("xdotool", {"mousemove", QString::number(stationFrame.x() + stationFrame.width() / 4),
                    QString::number(stationFrame.y() + stationFrame.height() / 10), "click", "1"});
    ASSERT_TRUE(WaitUntil([&] { return windowTitled("発券情報の設定") != 0; }, 10000));
    const qulonglong opened = windowTitled("発券情報の設定");
    EXPECT_TRUE(WaitUntil(
        [&] { return stacking().indexOf(opened) > stacking().indexOf(windowTitled("番号管理")); }, 10000));
    const QRect dialogFrame = frameOf(opened);
    screenshot("one-screen-" + size + "-dialog.png");
    // The shop name field: the first field of the dialog's first page.
    run("xdotool", {"mousemove", QString::number(dialogFrame.x() + 200),
                    QString::number(dialogFrame.y() + 120), "click", "--repeat", "3", "1"});
    run("xdotool", {"type", "--delay", "300", "0123456789"});
    EXPECT_EQ(activeWindow(), opened);
    run("xdotool", {"key", "Return"}); // Enter presses OK
    ASSERT_TRUE(WaitUntil([&] { return !windowTitled("発券情報の設定"); }, 10000));
    EXPECT_EQ(ReadSetting("RUDODO1 INFOMATION", "USER NAME", settings), "0123456789");

    // The keyboard stays with the window the user chose.
    focusAnotherWindow();
    EXPECT_FALSE(WaitUntil([&] { return activeWindow() == windowTitled("番号管理"); }, 3000));

    // Second start: the first run's framed window, kept through OK; then full screen.
    EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "TOUCH IMAGE", settings), "3");
    endStationAndKeypad();
    start(station, folder.filePath("callboard"));
    expectSideBySide("second start, framed");
    screenshot("one-screen-" + size + "-second.png");
    endStationAndKeypad();
    WriteSetting("DISPLAY INFOMATION", "TOUCH IMAGE", "0", settings);
    start(station, folder.filePath("callboard"));
    expectSideBySide("full screen");
    screenshot("one-screen-" + size + "-full.png");
    endStationAndKeypad();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OneScreenTest, testing::Values(QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080)),
    [](const testing::TestParamInfo<QSize> &screen) {
        return QStringLiteral("w%1h%2").arg(screen.param.width()).arg(screen.param.height()).toStdString();
    });

} // namespace
