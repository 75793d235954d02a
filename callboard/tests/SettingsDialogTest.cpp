// The settings dialog in this process, with scripted message boxes; its web connection test
// with the real notifier against a real FTP server (pyftpdlib on 127.0.0.1).
#include "FtpServer.h"
#include "Rudodo_Display.h"
#include "Rudodo_InfoA.h"
#include "ScriptedPrompt.h"
#include "Tashin_Display.h"
#include "TestFiles.h"
#include "TestInstallation.h"
#include "Waiting.h"
#include "gui/ChooseFolder.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test gets a fresh temporary installation folder whose settings file the dialog reads and
// writes. services() routes the dialog's outward actions into the lists and counters below, so a
// test can check what was launched, opened, linked or shown without anything leaving the process.
class SettingsDialogTest : public testing::Test
{
protected:
    // Builds a new set of services on each call. The lambdas capture this, so the fixture must
    // outlive any dialog that uses them, which it does because every dialog here is a local of a
    // test body.
    SettingsDialogServices services()
    {
        SettingsDialogServices dialog;
        dialog.installationFolder = folder.path();
        dialog.prompt = &prompt;
        // Records each launch as the program and its switch text joined by one space.
        // ButtonsStartProgramsAndOpenTheHelp, for example, expects "bartag -zorv".
        dialog.launch = [this](const QString &program, const QString &switchText) {
            launched << program + ' ' + switchText;
        };
        dialog.openPage = [this](const QUrl &page) { opened << page; };
        dialog.notifierRunning = [] { return false; };
        // Stands in for the connection dialog. It counts the call and writes chosenHost as HOST,
        // which is why the Cancel test still finds HOST stored after Esc.
        dialog.linkWithTicketMachine = [this](QWidget *) {
            ++links;
            WriteSetting("TABLE INFOMATION", "HOST", chosenHost, settings);
        };
        dialog.showFirstUseNotice = [this](QWidget *) { ++notices; };
        dialog.editMailPorts = [this](QWidget *) { ++portDialogs; };
        // With power-off not offered, chkPowerOff is expected to be hidden.
        dialog.powerOffOffered = false;
        return dialog;
    }
    // Finds a named child widget. A missing name is reported as a failure carrying that name, and
    // null is returned to the caller.
    template <typename T> T *child(QWidget &dialog, const char *name)
    {
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Shows the dialog and lets it finish coming up.
    void open(Rudodo_InfoA &dialog)
    {
        dialog.show();
        // OK stays disabled until the dialog has finished coming up, so tests wait here for up to
        // 5000 ms. Because this is a void helper, a failed ASSERT leaves only the helper, not the
        // test.
        ASSERT_TRUE(WaitUntil([&] { return child<QPushButton>(dialog, "cmdOk")->isEnabled(); }, 5000));
    }
    // Reads back from the same settings file the dialog writes, so each check sees what was
    // actually stored.
    QString setting(const char *section, const char *key) { return ReadSetting(section, key, settings); }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    ScriptedPrompt prompt;
    QStringList launched;
    QList<QUrl> opened;
    // gtest builds a new fixture object for each test, so these counters start at zero every time.
    int links = 0, notices = 0, portDialogs = 0;
    QString chosenHost;
};

// Gives MACHI=3 with no HOST, so neither waiting box is checked. TIME CALC has a leading blank and
// is shown as "6". There is no FST_DSP key, so the first-use notice appears. DOMAIN is empty, so
// news and the page texts stay disabled. FTP MSSG1 is stored in Shift JIS through Sjis.
const QByteArray kStation =
    "[RUDODO1 INFOMATION]\r\nUSER NAME=A\r\nSHOP COLOR=7\r\nPAGE=1\r\n[USER INFOMATION]\r\nS_DOWN=1\r\n"
    "[DISPLAY INFOMATION]\r\nMACHI=3\r\nMACHI TIME=1\r\nTIME CALC= 6\r\nNEWS=1\r\nTALK SELECT=1\r\n"
    "CALL TIME=25\r\n[FTP INFOMATION]\r\nDOMAIN=\r\nFTP MSSG1=" +
    Sjis("◆営業時間") + "\r\n";

TEST_F(SettingsDialogTest, OpensOverTheFileAndOkWritesWhatWasChosen)
{
    WriteBytes(settings, kStation);
    Rudodo_InfoA dialog(services());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdOk")->isEnabled()); // until fully shown
    open(dialog);
    // The notice is shown once, and the dialog stores FST_DSP=1 right away, before OK.
    EXPECT_EQ(notices, 1); // FST_DSP was empty
    EXPECT_EQ(setting("USER INFOMATION", "FST_DSP"), "1");

    EXPECT_TRUE(child<QRadioButton>(dialog, "optColour3")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkWaitingTime")->isChecked()); // 3 without HOST: nothing
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkWaitingCount")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkWaitingCount")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(dialog, "cboMinutes")->isEnabled());
    EXPECT_EQ(child<QComboBox>(dialog, "cboMinutes")->currentText(), "6");
    EXPECT_EQ(child<QComboBox>(dialog, "cboCallSeconds")->currentText(), "25");
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkNews")->isEnabled()); // no web service yet
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtPageText1")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPageText1")->text(), "◆営業時間");
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkPowerOff")->isHidden()); // no power-off here

    child<QLineEdit>(dialog, "txtShopName")->setText("さくら歯科");
    child<QRadioButton>(dialog, "optColour5")->click();
    child<QCheckBox>(dialog, "chkWaitingTime")->click();
    child<QComboBox>(dialog, "cboMinutes")->setEditText("200");
    child<QCheckBox>(dialog, "chkVoice")->click();
    child<QLineEdit>(dialog, "txtPageText5")->setText("03-1234-5678");
    // Enter presses OK.
    child<QLineEdit>(dialog, "txtShopName")->setFocus();
    // Return in a line edit triggers the dialog's default button, which is OK, so the result is
    // Accepted and the dialog hides.
    QTest::keyClick(child<QLineEdit>(dialog, "txtShopName"), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    EXPECT_EQ(setting("RUDODO1 INFOMATION", "USER NAME"), "さくら歯科");
    EXPECT_EQ(setting("RUDODO1 INFOMATION", "SHOP COLOR"), "5");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "MACHI"), "1");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "TIME CALC"), "10"); // 200 is above 180
    EXPECT_EQ(setting("DISPLAY INFOMATION", "TALK SELECT"), "0");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "NEWS"), "0");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "CALL TIME"), "3");
    EXPECT_EQ(setting("USER INFOMATION", "S_DOWN"), "0");
    EXPECT_EQ(setting("FTP INFOMATION", "FTP MSSG5"), "03-1234-5678");
    // OK writes COUNTER even though kStation has no such key.
    EXPECT_EQ(setting("DISPLAY INFOMATION", "COUNTER"), "番窓口");
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// The kiosk's page: what it shows from the file, and what OK writes; choices left alone keep
// their stored text, and an untouched page writes none of the kiosk's own keys.
TEST_F(SettingsDialogTest, TheTicketPageSetsTheTicketAndTheKiosk)
{
    // The whole replacement passes through Sjis, so FIRST NO and MSSG 2 reach the file in Shift
    // JIS. A TICKETER section with OUTPUT=Fax and PAPER=58 is appended for the ticket page to
    // show.
    WriteBytes(settings, QByteArray(kStation).replace(
                             "PAGE=1\r\n", Sjis("PAGE=1\r\nFIRST NO=5\r\nMSSG 2=お待ちください\r\n")) +
                             "[TICKETER]\r\nOUTPUT=Fax\r\nPAPER=58\r\n");
    Rudodo_InfoA dialog(services());
    open(dialog);
    child<QPushButton>(dialog, "cmdTicketPage")->click();
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtFirstNo")->isVisible());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtFirstNo")->text(), "5");
    EXPECT_EQ(child<QLineEdit>(dialog, "txtTicketText2")->text(), "お待ちください");
    EXPECT_EQ(child<QComboBox>(dialog, "cmbTicketOutput")->currentIndex(), 0); // "Fax" shows as the first
    EXPECT_EQ(child<QComboBox>(dialog, "cmbTicketPaper")->currentText(), "58mm");
    EXPECT_EQ(child<QComboBox>(dialog, "cmbCopies")->currentText(), "1");
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkMailQr")->isChecked()); // no mail service: always printed
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkMailQr")->isEnabled());

    child<QComboBox>(dialog, "cmbKioskMode")->setCurrentIndex(1);
    // The PIN is entered with surrounding blanks and is expected back trimmed as "2468".
    child<QLineEdit>(dialog, "txtPin")->setText(" 2468 ");
    child<QCheckBox>(dialog, "chkWebQr")->click();
    child<QComboBox>(dialog, "cmbCopies")->setCurrentIndex(2);
    child<QLineEdit>(dialog, "txtTicketText6")->setText("またのお越しを");
    child<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(setting("TICKETER", "MODE"), "window");
    EXPECT_EQ(setting("TICKETER", "PIN"), "2468");
    EXPECT_EQ(setting("TICKETER", "WEB QR"), "1");
    EXPECT_EQ(setting("TICKETER", "OUTPUT"), "Fax"); // left alone
    EXPECT_EQ(setting("TICKETER", "PAPER"), "58");
    EXPECT_EQ(setting("RUDODO1 INFOMATION", "PAGE"), "3");
    EXPECT_EQ(setting("RUDODO1 INFOMATION", "MSSG 6"), "またのお越しを");
    EXPECT_EQ(setting("RUDODO1 INFOMATION", "FIRST NO"), "5");
    // The written file is searched for PRINTER= and DEVICE= as keys at the start of a line.
    // Neither was touched on the page. On failure the whole file is printed.
    const QByteArray written = ReadBytes(settings);
    EXPECT_FALSE(written.contains("\nPRINTER=") || written.contains("\nDEVICE=")) << written.toStdString();
}

TEST_F(SettingsDialogTest, CancelWritesNothingButWhatTheTestsAndLinkStored)
{
    // FST_DSP=1 is added to the file, so no first-use notice is expected (notices stays 0).
    WriteBytes(settings, QByteArray(kStation).replace("S_DOWN=1\r\n", "S_DOWN=1\r\nFST_DSP=1\r\n"));
    Rudodo_InfoA dialog(services());
    open(dialog);
    EXPECT_EQ(notices, 0);
    child<QLineEdit>(dialog, "txtShopName")->setText("changed");
    child<QCheckBox>(dialog, "chkVoice")->click();

    // The web account is stored by its test even when the test refuses it.
    child<QLineEdit>(dialog, "txtWebAccount")->setText(" shop ");
    child<QLineEdit>(dialog, "txtWebAccountCode")->setText("19123456");
    // The dialog refuses this account with one message box and launches nothing. Yet FTP USER is
    // later found stored trimmed as "shop", along with FTP CODE.
    child<QPushButton>(dialog, "cmdWebTest")->click();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, "設定内容が異なります。　　");
    EXPECT_EQ(prompt.shown()[0].title, "発券情報の設定");
    EXPECT_TRUE(launched.isEmpty());

    // Linking: the question first; Cancel opens nothing, OK opens the connection dialog.
    prompt.queueAnswer(MessagePrompt::Answer::Cancel);
    child<QPushButton>(dialog, "cmdLink")->click();
    EXPECT_EQ(links, 0);
    EXPECT_EQ(prompt.shown()[1].title, "発券機と連動");
    EXPECT_EQ(prompt.shown()[1].defaultAnswer, MessagePrompt::Answer::Cancel);
    EXPECT_TRUE(
        prompt.shown()[1].text.contains("\r\n\r\n ※本機能には「ネットワーク(LAN)」が必要です。　　\r\n"));
    chosenHost = "/srv/ticket-machine";
    prompt.queueAnswer(MessagePrompt::Answer::Ok);
    child<QPushButton>(dialog, "cmdLink")->click();
    EXPECT_EQ(links, 1);
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkWaitingCount")->isEnabled());

    QTest::keyClick(&dialog, Qt::Key_Escape); // Esc is Cancel
    // After Esc, the shop name, voice and colour are back as they were in the file. Only what the
    // web test and the link stored stays.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(setting("RUDODO1 INFOMATION", "USER NAME"), "A");
    EXPECT_EQ(setting("DISPLAY INFOMATION", "TALK SELECT"), "1");
    EXPECT_EQ(setting("RUDODO1 INFOMATION", "SHOP COLOR"), "7");
    EXPECT_EQ(setting("FTP INFOMATION", "FTP USER"), "shop");
    EXPECT_EQ(setting("FTP INFOMATION", "FTP CODE"), "19123456");
    EXPECT_EQ(setting("TABLE INFOMATION", "HOST"), "/srv/ticket-machine");
}

TEST_F(SettingsDialogTest, ButtonsStartProgramsAndOpenTheHelp)
{
    WriteBytes(settings, QByteArray(kStation).replace("S_DOWN=1\r\n", "S_DOWN=1\r\nFST_DSP=1\r\n"));
    // Stands in for a page the web test leaves in the installation folder. Rejecting the dialog is
    // expected to delete it.
    WriteBytes(folder.filePath("index.htm"), "page of a web test");
    Rudodo_InfoA dialog(services());
    open(dialog);
    child<QPushButton>(dialog, "cmdBarcodes")->click();
    EXPECT_EQ(launched, QStringList{"bartag -zorv"});
    child<QPushButton>(dialog, "cmdMailPorts")->click();
    EXPECT_EQ(portDialogs, 1);

    // With no help/index.htm present, a message naming that path is shown and no page is opened.
    child<QPushButton>(dialog, "cmdHelp")->click(); // no help page installed
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].text.contains("help/index.htm"));
    EXPECT_TRUE(opened.isEmpty());
    QDir(folder.path()).mkdir("help");
    WriteBytes(folder.filePath("help/index.htm"), "<html></html>");
    child<QPushButton>(dialog, "cmdHelp")->click();
    QTest::mouseClick(child<QLabel>(dialog, "lblDetails"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    // The help page URL is compared against the canonical path of the folder, since the temporary
    // folder's path may differ from its canonical form.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(folder.path()).canonicalPath() + "/help/index.htm"));
    // The click on lblDetails opens a page whose fragment is "security".
    EXPECT_EQ(opened[1].fragment(), "security");

    dialog.reject();
    EXPECT_FALSE(QFile::exists(folder.filePath("index.htm"))); // closing deletes the test's page
}

TEST_F(SettingsDialogTest, FirstStartOpensTheDialogAndTheStationRunsWithItsChoice)
{
    // Builds a station with fixed time and date and empty host hooks. openSettings runs the real
    // dialog modally and counts each opening.
    FrameServices frame;
    frame.station = {folder.path(), [] { return QTime(10, 0); }, [](const QString &, const QString &) {},
                     [](const QString &) {}};
    frame.prompt = &prompt;
    frame.waitForHost = [] {};
    frame.chooseHost = [] {};
    frame.today = [] { return QDate(2026, 12, 12); };
    int dialogs = 0;
    frame.openSettings = [&](QWidget *owner) {
        ++dialogs;
        Rudodo_InfoA dialog(services(), owner);
        // A zero-delay timer fires only once dialog.exec() is running its event loop. That lets
        // this code fill in the dialog and press OK from inside the blocking exec.
        QTimer::singleShot(0, &dialog, [&] {
            ASSERT_TRUE(WaitUntil([&] { return child<QPushButton>(dialog, "cmdOk")->isEnabled(); }, 5000));
            child<QLineEdit>(dialog, "txtShopName")->setText("さくら歯科");
            child<QCheckBox>(dialog, "chkKeypad")->setChecked(false);
            child<QCheckBox>(dialog, "chkFrameButtons")->setChecked(true);
            child<QPushButton>(dialog, "cmdOk")->click();
        });
        dialog.exec();
    };
    Tashin_Display station(frame);
    // No settings file exists, so startup shows the first-use message and opens the dialog once.
    // The shop name then shows the choice made, and the unchecked keypad is stored as K_ANNAI=0.
    ASSERT_TRUE(station.startUp(""));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(prompt.shown()[0].text, "はじめてお使いの方は、各種設定から行って下さい。　　");
    EXPECT_EQ(notices, 1);
    const QLabel *shopName = station.display()->findChild<QLabel *>("lblShopName");
    ASSERT_NE(shopName, nullptr);
    EXPECT_EQ(shopName->text(), "さくら歯科");
    EXPECT_EQ(setting("USER INFOMATION", "K_ANNAI"), "0");

    // A click on the shop name opens the dialog on the running station.
    QTest::mouseClick(const_cast<QLabel *>(shopName), Qt::LeftButton);
    // A click on the shop name is expected to open the dialog a second time. The wait allows for
    // the opening to be queued.
    EXPECT_TRUE(WaitUntil([&] { return dialogs == 2; }, 5000));
    station.close();
}

// The web connection test through the real notifier.
class WebConnectionTest : public SettingsDialogTest
{
protected:
    // Skips the test when pyftpdlib is missing. Otherwise it installs the real programs, creates
    // temp and Log, and starts the FTP server with the given account on the port it reports. It
    // then writes hkserver.ini and a settings file holding today's date as yyMMdd and that FTP
    // PORT.
    void SetUp() override
    {
        if (!FtpServerAvailable())
            GTEST_SKIP() << "pyftpdlib is missing: run through scripts/test.sh";
        QString error;
        ASSERT_TRUE(InstallProgramsInto(folder.path(), &error)) << error.toStdString();
        QDir(folder.path()).mkpath("temp");
        QDir(folder.path()).mkpath("Log");
        ASSERT_TRUE(StartFtpServer(server, remote.path(), port, "exampleshop", "zw123456"));
        // The successful test later expects DOMAIN to become example.jp, one of the names listed
        // in this file.
        WriteBytes(folder.filePath("hkserver.ini"), "0004 127.0.0.1\r\n0005 example.jp\r\n");
        WriteBytes(settings, "[USER INFOMATION]\r\nFST_DSP=1\r\nTODAY=" +
                                 QDate::currentDate().toString("yyMMdd").toLatin1() +
                                 "\r\n[FTP INFOMATION]\r\nFTP PORT=" + QByteArray::number(port) + "\r\n");
    }
    void TearDown() override
    {
        server.kill();
        server.waitForFinished(5000);
    }

    QTemporaryDir remote;
    QProcess server;
    int port = 0;
};

TEST_F(WebConnectionTest, SuccessfulTestEnablesThePageTexts)
{
    // Real services using the scripted prompt. openPage is replaced so no browser is started.
    SettingsDialogServices real = SettingsDialogServices::forInstallation(folder.path(), prompt);
    real.openPage = [](const QUrl &) {};
    Rudodo_InfoA dialog(real);
    open(dialog);
    auto *pageText = child<QLineEdit>(dialog, "txtPageText0");
    EXPECT_FALSE(pageText->isEnabled());
    child<QLineEdit>(dialog, "txtWebAccount")->setText("shop");
    child<QLineEdit>(dialog, "txtWebAccountCode")->setText("20123456");
    child<QPushButton>(dialog, "cmdWebTest")->click();
    // While the test runs, its button and the account field are disabled, but OK and Cancel are
    // not.
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdWebTest")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtWebAccount")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdOk")->isEnabled()); // OK and Cancel stay usable

    // The dialog waits for the notifier's window to go, then looks at DOMAIN.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isWebTestRunning(); }, 90000));
    EXPECT_EQ(setting("FTP INFOMATION", "DOMAIN"), "example.jp");
    EXPECT_TRUE(pageText->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkNews")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdWebTest")->isEnabled());
    EXPECT_TRUE(QFile::exists(remote.filePath("index.html"))); // the notifier published its page
    dialog.reject();
    EXPECT_FALSE(QFile::exists(folder.filePath("index.htm")));
}

TEST_F(WebConnectionTest, FailedTestKeepsThePageTextsDisabled)
{
    // The server is killed before the dialog opens, so the notifier finds nobody. DOMAIN stays
    // empty, the page text stays disabled, and the account field is enabled again.
    server.kill(); // nobody answers
    server.waitForFinished(5000);
    SettingsDialogServices real = SettingsDialogServices::forInstallation(folder.path(), prompt);
    Rudodo_InfoA dialog(real);
    open(dialog);
    child<QLineEdit>(dialog, "txtWebAccount")->setText("shop");
    child<QLineEdit>(dialog, "txtWebAccountCode")->setText("20123456");
    child<QPushButton>(dialog, "cmdWebTest")->click();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isWebTestRunning(); }, 90000));
    EXPECT_EQ(setting("FTP INFOMATION", "DOMAIN"), "");
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtPageText0")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtWebAccount")->isEnabled());
}

} // namespace

namespace {

// Qt's own texts: the standard buttons of every message box and the folder chooser.
TEST(JapaneseQtTextsTest, StandardButtonsAndFolderChooserAreJapanese)
{
    UseJapaneseQtTexts();
    QMessageBox box(QMessageBox::Question, "t", "x",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    // The ampersands that mark mnemonics are removed before comparing the button texts.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "はい(Y)");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "いいえ(N)");
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "OK");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "キャンセル");

    // The chooser itself, as the settings dialog opens it, in a folder with one sub-folder.
    QTemporaryDir place;
    ASSERT_TRUE(QDir(place.path()).mkdir("sub"));
    const QString before = QDir::currentPath();
    // The current folder is changed so the chooser opens in place. It is restored after
    // ChooseFolder returns, even if the check inside the timer failed.
    QDir::setCurrent(place.path());
    QStringList texts;
    QString type;
    QString modified;
    // Runs once the chooser's modal loop has started. It collects every button and label text,
    // reads the type and modified columns of the single row, then rejects the chooser.
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        for (const QAbstractButton *button : chooser->findChildren<QAbstractButton *>())
            texts << button->text();
        for (const QLabel *label : chooser->findChildren<QLabel *>())
            texts << label->text();
        // What the list shows: the chooser's view model, over Qt's file model.
        const auto *view = chooser->findChild<QTreeView *>("treeView");
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel *files = view->model();
        const auto *tree = chooser->findChild<QFileSystemModel *>();
        QModelIndex root = tree->index(place.path());
        if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(files))
            root = proxy->mapFromSource(root);
        // The file model fills in rows asynchronously, so this waits for the one sub-folder row.
        // The result is ignored, and the checks below fail if the row never came.
        WaitUntil([&] { return files->rowCount(root) == 1; }, 10000);
        // In QFileSystemModel, column 2 is the type and column 3 the modification time.
        type = files->index(0, 2, root).data().toString();
        modified = files->index(0, 3, root).data().toString();
        chooser->reject();
    });
    // The rejected chooser makes ChooseFolder return an empty string.
    EXPECT_EQ(ChooseFolder(nullptr), "");
    QDir::setCurrent(before);
    EXPECT_TRUE(texts.contains("キャンセル")) << texts.join('|').toStdString();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]{3,}"))) << text.toStdString();
    EXPECT_EQ(type, "フォルダー");
    // The modified column must read as year/month/day with a one- or two-digit hour, for example
    // "2026/12/12 9:05".
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$").match(modified).hasMatch())
        << modified.toStdString();
}

} // namespace
