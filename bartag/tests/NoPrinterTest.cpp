// The window on a machine whose print system knows no printer (the test points the print
// system at nothing).
#include "CardPaper.h"
#include "ProcessSignals.h"
#include "TestInstallation.h"
#include "Waiting.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The warn callback collects messages instead of showing a box. With no printer known, the queued
// first activation warns exactly once. The Print button stays enabled, and print() returns false
// for any typed name because there is no available name for it to match.
TEST(NoPrinterTest, WindowOpensSaysSoAndPrintsNothing)
{
    QStringList warnings;
    CardPaper window([&](const QString &title, const QString &text) { warnings << title + ": " + text; });
    window.show();
    // The warning comes from the single-shot queued at the first showing, so the test has to spin
    // events until it arrives.
    ASSERT_TRUE(WaitUntil([&] { return !warnings.isEmpty(); }, kHungTestMs));
    EXPECT_EQ(warnings, QStringList{"専用バーコード印刷: 指定のプリンター情報が見つかりません。　　"});
    EXPECT_TRUE(window.findChild<QPushButton *>("cmdPrint")->isEnabled());
    window.findChild<QComboBox *>("cmbPrinter")->setEditText("anything");
    // No available printer name is related to "anything", so print() returns before it builds a
    // run.
    EXPECT_FALSE(window.print());
    window.findChild<QPushButton *>("cmdClose")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(NoPrinterTest, EnteringANumberFieldSelectsItsText)
{
    CardPaper window([](const QString &, const QString &) {});
    window.show();
    QCoreApplication::processEvents(); // the work queued at the first showing
    for (const char *name : {"txtFirst", "txtSheets"}) {
        auto *edit = window.findChild<QLineEdit *>(name);
        edit->setText("017");
        window.findChild<QPushButton *>("cmdPrint")->setFocus();
        // A click near the right edge puts the cursor at the end after the focus arrives; the
        // check passes only if the queued selectAll runs after that click and keeps the whole text
        // selected.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        EXPECT_TRUE(WaitUntil([&] { return edit->selectedText() == "017"; }, kHungTestMs)) << name;
        // With the whole text selected, the typed digit replaces it, which gives "7" rather than
        // "0177".
        QTest::keyClick(edit, Qt::Key_7);
        EXPECT_EQ(edit->text(), "7") << name;
    }
}

TEST(NoPrinterTest, SignalsEndTheProgramNormallyEvenWithItsMessageOpen)
{
    TestInstallationFolder folder;
    ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
    // Each signal gets a fresh process. The test passes only on a normal exit with code 0 each
    // time.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess bartag;
        bartag.setProcessEnvironment(ProgramEnvironment());
        bartag.start(folder.filePath("bartag"), {});
        ASSERT_TRUE(bartag.waitForStarted(5000));
        // Waits until CatchesSignal reports true for this process and signal, so that kill is not
        // sent too early.
        ASSERT_TRUE(WaitUntil([&] { return CatchesSignal(bartag.processId(), signal); }, kHungTestMs));
        ::kill(static_cast<pid_t>(bartag.processId()), signal);
        ASSERT_TRUE(bartag.waitForFinished(kHungTestMs)) << signal;
        EXPECT_EQ(bartag.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(bartag.exitCode(), 0) << signal;
    }
}

} // namespace
