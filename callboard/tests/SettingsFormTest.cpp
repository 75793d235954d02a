// The settings dialog's load and OK rules, on real settings files.
#include "SettingsForm.h"
#include "TestFiles.h"
#include "settings/IniRedWrt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One key's expected value in the settings file after OK has been written back.
struct Expected
{
    const char *section;
    const char *key;
    const char *value; // as ReadSetting answers it
};

// One parameterised case. The settings bytes become the whole file before loading. The callback
// checks the loaded dialog fields and changes them as staff would. The stored entries are then
// read back from the rewritten file.
struct RuleCase
{
    const char *name;
    QByteArray settings; // Shift_JIS is not needed: the cases use ASCII values
    // May be nullptr; the test body checks it before calling, so such cases only load and store
    // again.
    std::function<void(SettingsForm &)> checkAndChange;
    // Only the listed keys are checked; any other key the store writes goes unchecked in that
    // case.
    std::vector<Expected> stored;
};

// Each test gets a fresh temporary folder. folder is declared before settings, so it is built
// first; the settings initialiser depends on that order because it calls folder.path().
class SettingsFormTest : public testing::TestWithParam<RuleCase>
{
protected:
    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
};

// Writes the case's bytes, loads the form, applies the case's checks and changes, writes what
// SettingsToStore returns, then reads each expected key back through ReadSetting.
TEST_P(SettingsFormTest, LoadsAndStores)
{
    const RuleCase &rule = GetParam();
    WriteBytes(settings, rule.settings);
    // The second argument is false in every case of this suite.
    SettingsForm form = LoadSettingsForm(settings, false);
    if (rule.checkAndChange)
        rule.checkAndChange(form);
    // ASSERT rather than EXPECT, so a failed write stops the case before it reads back a file that
    // was never rewritten.
    ASSERT_TRUE(WriteSettings(SettingsToStore(form), settings));
    for (const Expected &expected : rule.stored)
        EXPECT_EQ(ReadSetting(expected.section, expected.key, settings), expected.value)
            << expected.section << " / " << expected.key;
}

// Section names for the Expected lists. ReadSetting looks them up by text, so they must match the
// headers in the case bytes exactly, spelling included.
const char *const D = "DISPLAY INFOMATION";
const char *const R = "RUDODO1 INFOMATION";
const char *const M = "MAIL INFOMATION";
const char *const U = "USER INFOMATION";
const char *const F = "FTP INFOMATION";

// The name generator at the end turns each case's name into its test name, so every name must be
// unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsFormTest,
    testing::Values(
        // The first run's framed window (3) stays framed through OK; the box changes it.
        RuleCase{"FirstRunFrameKept",
                 "[DISPLAY INFOMATION]\r\nTOUCH IMAGE=3\r\n",
                 [](SettingsForm &form) { EXPECT_TRUE(form.frameButtons); },
                 {{D, "TOUCH IMAGE", "3"}}},
        RuleCase{"FrameTickedFromFullScreen",
                 "[DISPLAY INFOMATION]\r\nTOUCH IMAGE=0\r\n",
                 [](SettingsForm &form) {
                     // TOUCH IMAGE=0 loads unticked. Ticking it then stores 1, not the first run's
                     // 3, which only survives when it was already set.
                     EXPECT_FALSE(form.frameButtons);
                     form.frameButtons = true;
                 },
                 {{D, "TOUCH IMAGE", "1"}}},
        RuleCase{"FrameUnticked",
                 "[DISPLAY INFOMATION]\r\nTOUCH IMAGE=3\r\n",
                 [](SettingsForm &form) { form.frameButtons = false; },
                 {{D, "TOUCH IMAGE", "0"}}},
        RuleCase{"ShopColour0",
                 "[RUDODO1 INFOMATION]\r\nSHOP COLOR=0\r\n",
                 [](SettingsForm &form) { EXPECT_EQ(form.shopColour, 3); },
                 {{R, "SHOP COLOR", "3"}}},
        RuleCase{"ShopColour7",
                 "[RUDODO1 INFOMATION]\r\nSHOP COLOR=7\r\n",
                 [](SettingsForm &form) {
                     // Both 0 (ShopColour0) and 7 load as 3. A choice made in the dialog, 6 here,
                     // is stored as chosen.
                     EXPECT_EQ(form.shopColour, 3);
                     form.shopColour = 6;
                 },
                 {{R, "SHOP COLOR", "6"}}},
        RuleCase{"CallTime25",
                 "[DISPLAY INFOMATION]\r\nCALL TIME=25\r\n",
                 [](SettingsForm &form) { EXPECT_EQ(form.callSeconds, "25"); },
                 {{D, "CALL TIME", "3"}}},
        RuleCase{"CallTimeEmpty",
                 "[DISPLAY INFOMATION]\r\nCALL TIME=\r\n",
                 [](SettingsForm &form) { EXPECT_EQ(form.callSeconds, "  3"); },
                 {{D, "CALL TIME", "3"}}},
        RuleCase{"CallTimeChosen",
                 "[DISPLAY INFOMATION]\r\nCALL TIME=5\r\n",
                 [](SettingsForm &form) { form.callSeconds = " 15"; },
                 {{D, "CALL TIME", "15"}}},
        RuleCase{"Waiting3WithHost",
                 "[DISPLAY INFOMATION]\r\nMACHI=3\r\n[TABLE INFOMATION]\r\nHOST=/srv/t\r\n",
                 [](SettingsForm &form) {
                     // With a HOST set, MACHI=3 loads as the count box ticked and the time box
                     // clear, and it is stored as 2.
                     EXPECT_FALSE(form.waitingTime);
                     EXPECT_TRUE(form.waitingCount);
                 },
                 {{D, "MACHI", "2"}}},
        RuleCase{"Waiting3WithoutHost",
                 "[DISPLAY INFOMATION]\r\nMACHI=3\r\n[TABLE INFOMATION]\r\nHOST=\r\n",
                 [](SettingsForm &form) {
                     // With HOST empty, neither box loads ticked. The stored 0 shows that the
                     // later setWaitingCount(true) had no effect.
                     EXPECT_FALSE(form.waitingTime || form.waitingCount);
                     form.setWaitingCount(true); // the box is disabled: it cannot be ticked
                 },
                 {{D, "MACHI", "0"}}},
        RuleCase{"WaitingTimeTickedClearsCount",
                 "[DISPLAY INFOMATION]\r\nMACHI=2\r\n[TABLE INFOMATION]\r\nHOST=/srv/t\r\n",
                 [](SettingsForm &form) { form.setWaitingTime(true); },
                 {{D, "MACHI", "1"}}},
        RuleCase{"AverageMethod",
                 "[DISPLAY INFOMATION]\r\nMACHI TIME=0\r\nTIME CALC= 30\r\n",
                 [](SettingsForm &form) {
                     // MACHI TIME=0 loads as the average method. " 30" loads trimmed as "30".
                     // Under this method TIME CALC is stored as 0 whatever was typed, so " 45" is
                     // dropped.
                     EXPECT_FALSE(form.fixedMinutes);
                     EXPECT_EQ(form.minutesPerPerson, "30");
                     form.minutesPerPerson = " 45";
                 },
                 {{D, "MACHI TIME", "0"}, {D, "TIME CALC", "0"}}},
        RuleCase{"MinutesAbove180",
                 "[DISPLAY INFOMATION]\r\nMACHI TIME=1\r\nTIME CALC=0\r\n",
                 [](SettingsForm &form) {
                     // MACHI TIME=1 loads as fixed minutes. Typing 200 is stored as 10, the same
                     // value the form shows for a stored 0.
                     EXPECT_TRUE(form.fixedMinutes);
                     EXPECT_EQ(form.minutesPerPerson, " 10"); // not above 0 shows " 10"
                     form.minutesPerPerson = "200";
                 },
                 {{D, "MACHI TIME", "1"}, {D, "TIME CALC", "10"}}},
        RuleCase{"OtherMethodCountsAsAverage",
                 "[DISPLAY INFOMATION]\r\nMACHI TIME=2\r\nTIME CALC= 6\r\n",
                 [](SettingsForm &form) { EXPECT_FALSE(form.fixedMinutes); },
                 {{D, "MACHI TIME", "0"}, {D, "TIME CALC", "0"}}},
        RuleCase{"NewsWithoutWebService",
                 "[DISPLAY INFOMATION]\r\nNEWS=1\r\n[FTP INFOMATION]\r\nDOMAIN=\r\n",
                 [](SettingsForm &form) { EXPECT_FALSE(form.webServiceSet); },
                 {{D, "NEWS", "0"}}},
        RuleCase{"NewsWithWebService",
                 "[DISPLAY INFOMATION]\r\nNEWS=1\r\n[FTP INFOMATION]\r\nDOMAIN=a.jp\r\n",
                 [](SettingsForm &form) { EXPECT_TRUE(form.webServiceSet && form.news); },
                 {{D, "NEWS", "1"}}},
        RuleCase{"Page0", "[RUDODO1 INFOMATION]\r\nPAGE=0\r\n", nullptr, {{R, "PAGE", "2"}}},
        RuleCase{"Page5", "[RUDODO1 INFOMATION]\r\nPAGE=5\r\n", nullptr, {{R, "PAGE", "2"}}},
        RuleCase{"Page4", "[RUDODO1 INFOMATION]\r\nPAGE=4\r\n", nullptr, {{R, "PAGE", "4"}}},
        RuleCase{"FirstNumber0", "[RUDODO1 INFOMATION]\r\nFIRST NO=0\r\n", nullptr, {{R, "FIRST NO", "1"}}},
        RuleCase{
            "FirstNumberEmpty", "[RUDODO1 INFOMATION]\r\nFIRST NO=\r\n", nullptr, {{R, "FIRST NO", "1"}}},
        RuleCase{
            "FirstNumber1000", "[RUDODO1 INFOMATION]\r\nFIRST NO=1000\r\n", nullptr, {{R, "FIRST NO", "1"}}},
        RuleCase{"FirstNumberHalfToEven",
                 "[RUDODO1 INFOMATION]\r\nFIRST NO=2.5\r\n",
                 nullptr,
                 {{R, "FIRST NO", "2"}}},
        RuleCase{"FirstNumberHalfUpToEven",
                 "[RUDODO1 INFOMATION]\r\nFIRST NO=3.5\r\nFIRST CLEA=7\r\n",
                 nullptr,
                 {{R, "FIRST NO", "4"}, {R, "FIRST CLEA", "0"}}},
        RuleCase{"CopyAddressOfFiveCharacters",
                 "[MAIL INFOMATION]\r\nDOMAIN=m.jp\r\nCC TYPE=1\r\nCC MAIL=a@b.c\r\n",
                 nullptr,
                 {{M, "CC TYPE", "0"}, {M, "CC MAIL", ""}}},
        RuleCase{"CopyAddressKept",
                 "[MAIL INFOMATION]\r\nDOMAIN=m.jp\r\nCC TYPE=1\r\nCC MAIL=ab@c.jp\r\n",
                 nullptr,
                 {{M, "CC TYPE", "1"}, {M, "CC MAIL", "ab@c.jp"}}},
        RuleCase{"CopyWithoutMailService",
                 "[MAIL INFOMATION]\r\nCC TYPE=1\r\nCC MAIL=ab@c.jp\r\nQR MSSG=0\r\n"
                 "MAIL AUTO=1\r\n",
                 nullptr,
                 {{M, "CC TYPE", "0"}, {M, "CC MAIL", ""}, {M, "QR MSSG", "1"}, {M, "MAIL AUTO", "0"}}},
        RuleCase{"MailRulesWithService",
                 "[MAIL INFOMATION]\r\nDOMAIN=m.jp\r\nQR MSSG=2\r\nMAIL AUTO=3\r\n",
                 nullptr,
                 {{M, "QR MSSG", "0"}, {M, "MAIL AUTO", "1"}}},
        RuleCase{
            "MailSenderOne", "[MAIL INFOMATION]\r\nMAIL SENDER= 3 \r\n", nullptr, {{M, "MAIL SENDER", "3"}}},
        RuleCase{
            "MailSenderTen", "[MAIL INFOMATION]\r\nMAIL SENDER=10\r\n", nullptr, {{M, "MAIL SENDER", "10"}}},
        RuleCase{
            "MailSenderEleven", "[MAIL INFOMATION]\r\nMAIL SENDER=11\r\n", nullptr, {{M, "MAIL SENDER", ""}}},
        RuleCase{"MailSenderLeadingZero",
                 "[MAIL INFOMATION]\r\nMAIL SENDER=05\r\n",
                 nullptr,
                 {{M, "MAIL SENDER", ""}}},
        RuleCase{
            "CounterEmpty", "[DISPLAY INFOMATION]\r\nCOUNTER=  \r\n", nullptr, {{D, "COUNTER", "番窓口"}}},
        RuleCase{"PowerOffNotOffered",
                 "[USER INFOMATION]\r\nS_DOWN=1\r\nM_ANNAI=5\r\nK_ANNAI=2\r\n",
                 [](SettingsForm &form) {
                     // S_DOWN=1 loads with the power-off box clear and M_ANNAI=5 loads as screen
                     // 0. After OK all three user keys, K_ANNAI=2 included, are stored as 0.
                     EXPECT_FALSE(form.powerOff);
                     EXPECT_EQ(form.screen, 0);
                     form.powerOff = true; // hidden: it cannot be ticked
                 },
                 {{U, "S_DOWN", "0"}, {U, "M_ANNAI", "0"}, {U, "K_ANNAI", "0"}}},
        RuleCase{"WebPageTexts",
                 "[FTP INFOMATION]\r\nFTP MSSG0=A\r\nFTP MSSG5=01-2\r\n",
                 [](SettingsForm &form) {
                     // Web page texts load as stored. A replacement such as a phone number with
                     // hyphens is written back verbatim under FTP MSSG5, and FTP MSSG0 is left as
                     // it was.
                     EXPECT_EQ(form.pageTexts[0], "A");
                     form.pageTexts[5] = "03-1234-5678";
                 },
                 {{F, "FTP MSSG0", "A"}, {F, "FTP MSSG5", "03-1234-5678"}}}),
    [](const testing::TestParamInfo<RuleCase> &rule) { return std::string(rule.param.name); });

// Same folder-then-path order as SettingsFormTest, for tests that compare whole files rather than
// single keys.
class SettingsFormFileTest : public testing::Test
{
protected:
    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
};

TEST_F(SettingsFormFileTest, OkChangesOnlyItsKeysAndKeepsTheRestOfTheFile)
{
    // A file already in the dialog's form, with comments and a section the dialog
    // does not know: OK without changes writes nothing.
    const QByteArray normalised =
        "; written by the ticket machine\r\n[TASHIN INFOMATION]\r\nX=1\r\n[RUDODO1 INFOMATION]\r\nUSER "
        "NAME=" +
        Sjis("さくら歯科") +
        "\r\nSHOP COLOR=3\r\nPAGE=1\r\nBAR CODE=0\r\nFIRST NO=1\r\nFIRST CLEA=1\r\nMSSG 1=\"quoted\"\r\n"
        "[USER INFOMATION]\r\nM_ANNAI=0\r\nK_ANNAI=1\r\nS_DOWN=0\r\n[DISPLAY INFOMATION]\r\nTOUCH IMAGE=0\r\n"
        "MSSG 1=a\r\nNEWS=0\r\nMSSG 2=b\r\nMSSG 3=c\r\nMACHI=0\r\nMACHI TIME=1\r\nTIME CALC= 6\r\n"
        "TALK SELECT=1\r\nNUMB=0\r\nCALL TIME=  3\r\nCOUNTER=" +
        Sjis("番窓口") +
        "\r\n[PRINT1 INFOMATION]\r\nCARD PRINTER=0\r\n[MAIL INFOMATION]\r\nMAIL SENDER=\r\nMAIL AUTO=0\r\n"
        "CC TYPE=0\r\nCC MAIL=\r\nQR MSSG=1\r\n[FTP INFOMATION]\r\nFTP MSSG0=x\r\nFTP MSSG1=\r\nFTP "
        "MSSG2=\r\n"
        "FTP MSSG3=\r\nFTP MSSG4=\r\nFTP MSSG5=\r\n";
    // These bytes are exactly what the dialog would write: a leading comment, an unknown section,
    // Shift_JIS values, quotes and key order.
    WriteBytes(settings, normalised);
    // An empty store list means OK on an unchanged, already normal file has nothing to write.
    EXPECT_TRUE(SettingsToStore(LoadSettingsForm(settings, false)).isEmpty());

    // A change and a normalisation: only those two lines differ afterwards.
    QByteArray withOddPage = normalised;
    // PAGE=9 is out of range and loads back to 2, as the Page5 case shows for 5.
    withOddPage.replace("PAGE=1", "PAGE=9");
    WriteBytes(settings, withOddPage);
    SettingsForm form = LoadSettingsForm(settings, false);
    // Turning voice off is expected to store TALK SELECT=0.
    form.voice = false;
    ASSERT_TRUE(WriteSettings(SettingsToStore(form), settings));
    QByteArray expected = normalised;
    expected.replace("PAGE=1", "PAGE=2").replace("TALK SELECT=1", "TALK SELECT=0");
    // A byte-for-byte comparison. It proves the comment line, the unknown section, the Shift_JIS
    // text and the line order all survive the rewrite, and only the two changed lines differ.
    EXPECT_EQ(ReadBytes(settings), expected);
}

// With a kiosk of its own the station counts its own waiting tickets: the count is offered
// without a linked ticket machine.
TEST_F(SettingsFormFileTest, AKioskOfItsOwnOffersTheWaitingCount)
{
    // MACHI=3 with an empty HOST, which in Waiting3WithoutHost loads with neither box ticked.
    WriteBytes(settings, "[DISPLAY INFOMATION]\r\nMACHI=3\r\n[TABLE INFOMATION]\r\nHOST=\r\n");
    // The third argument true is what lets the count be offered and ticked here without a HOST.
    SettingsForm form = LoadSettingsForm(settings, false, true);
    EXPECT_TRUE(form.waitingCountOffered());
    EXPECT_TRUE(form.waitingCount);
    EXPECT_FALSE(form.waitingTime);
    // setLinked(false) keeps the count ticked, as the next check shows.
    form.setLinked(false); // the connection dialog left without a ticket machine
    EXPECT_TRUE(form.waitingCount);
    ASSERT_TRUE(WriteSettings(SettingsToStore(form), settings));
    // Stored as 2, the same value a linked HOST gives in Waiting3WithHost.
    EXPECT_EQ(ReadSetting("DISPLAY INFOMATION", "MACHI", settings), "2");
}

TEST(WebAccountTest, CheckOfTheAccountAsTyped)
{
    // One typed name and code pair, and whether the check should accept it.
    struct Account
    {
        const char *name, *code;
        bool acceptable;
    };
    // The fields are checked as typed. Eight digits starting 20 pass and a code starting 19 does
    // not. A blank name fails, and so do seven digits, whether alone or behind a leading space. A
    // trailing space after eight digits still passes.
    for (const Account &account : {Account{"shop", "20123456", true}, Account{"shop", "19123456", false},
                                   Account{"  ", "20123456", false}, Account{"shop", " 2012345", false},
                                   Account{"shop", "2012345", false}, Account{"shop", "20123456 ", true}})
        EXPECT_EQ(IsWebAccountAcceptable(account.name, account.code), account.acceptable)
            << account.name << " / " << account.code;
    // Storing trims the surrounding spaces from both fields and yields two entries in order, with
    // the user first.
    const auto stored = WebAccountToStore(" shop ", " 19123456");
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].key, "FTP USER");
    EXPECT_EQ(stored[0].value, "shop");
    EXPECT_EQ(stored[1].value, "19123456"); // stored even though the check refuses it
}

} // namespace
