// Programs together in one process: the keypad beside the station.
#include "KeypadFixture.h"
#include "Rudodo_Display.h"
#include "Tashin_Display.h"
#include "Waiting.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using KeypadAndStationTest = KeypadFixture;

// The keypad next to the station: a call typed on the keypad reaches the display.
TEST_F(KeypadAndStationTest, ACallReachesTheDisplayAndTheBoard)
{
    WriteBytes(folder.filePath("temp/261212.tmp"), "012\t09:10:00\t\t\t\t\t\t\t\t\t\r\n");
    QStringList launched;
    FrameServices services;
    services.station = {
        folder.path(), [] { return QTime(10, 0, 0); },
        [&](const QString &program, const QString &switchText) { launched << program + ' ' + switchText; },
        [](const QString &) {}};
    services.prompt = &prompt;
    services.waitForHost = [] {};
    services.chooseHost = [] {};
    services.today = [] { return QDate(2026, 12, 12); };
    Tashin_Display frame(services);
    ASSERT_TRUE(frame.startUp(""));
    EXPECT_EQ(launched, QStringList{"callpad -qx"});

    auto pad = openPad();
    auto *cell = pad->findChild<QLabel *>("NoLabel50");
    ASSERT_TRUE(WaitUntil([&] { return cell->text() == "012"; }, 3000)); // waiting, in the bottom row
    const QColor waitingColour = cell->palette().color(QPalette::Window);

    pressDigits(*pad, "12");
    press(*pad, "cmdCall");
    EXPECT_TRUE(WaitUntil([&] { return frame.display()->gridText(50) == "012"; }, 2500));
    EXPECT_TRUE(WaitUntil([&] { return cell->palette().color(QPalette::Window) != waitingColour; }, 2500));
    EXPECT_EQ(cell->palette().color(QPalette::Window), QColor(255, 63, 159)); // called
}

} // namespace
