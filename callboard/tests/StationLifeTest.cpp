// The station's start and end work without its windows: a scripted prompt, recorded
// launches and dialogs.
#include "StationLife.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace {

// Runs StationLife against a temporary station folder. Launches, host waits, host choices and the
// settings dialog are recorded in events instead of being performed.
class StationLifeTest : public testing::Test
{
protected:
    // Each test gets a temp subfolder inside the station folder before StationLife runs.
    void SetUp() override { QDir(folder.path()).mkdir("temp"); }

    // Builds a fresh set of services per call, so a test can swap one member, such as the prompt,
    // before constructing StationLife.
    StationLifeServices services()
    {
        StationLifeServices life;
        // The clock always answers 10:00. Each launch is recorded as "launch <program>
        // <switches>", and the last callback ignores its argument.
        life.station = {folder.path(), [] { return QTime(10, 0); },
                        [this](const QString &program, const QString &switchText) {
                            events << "launch " + program + ' ' + switchText;
                        },
                        [](const QString &) {}};
        // Points at the fixture's prompt, so messages pile up across every StationLife made in one
        // test; the loops below count from a saved size for that reason.
        life.prompt = &prompt;
        life.waitForHost = [this] { events << "wait for host"; };
        life.chooseHost = [this] {
            events << "choose host";
            // Acts as the staff's choice by writing chosenHost into HOST, where start() presumably
            // looks again.
            WriteSetting("TABLE INFOMATION", "HOST", chosenHost, settings);
        };
        life.openSettings = [this] { events << "settings"; };
        // A fixed date, so TODAY is expected to be rewritten as 261212.
        life.today = [] { return QDate(2026, 12, 12); };
        return life;
    }
    QString setting(const char *section, const char *key) { return ReadSetting(section, key, settings); }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    ScriptedPrompt prompt;
    QStringList events;
    QString chosenHost;
};

TEST_F(StationLifeTest, AStandAloneStartResetsItsKeysSettlesTheDayAndOpensTheKeypad)
{
    WriteBytes(settings, "[USER INFOMATION]\r\nTODAY=200101\r\nK_ANNAI=1\r\nS_EXIT=1\r\nMLOCK=1\r\nFORM=2\r\n"
                         "[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n[DISPLAY INFOMATION]\r\nMACH CONT=7\r\n");
    StationLife life(services());
    // With no HOST the start settles without one, so hostFolder() is empty and no message is
    // shown.
    EXPECT_EQ(life.start(""), StationLife::Start::Settled);
    EXPECT_EQ(life.hostFolder(), "");
    EXPECT_EQ(events, QStringList{"launch callpad -qx"});
    EXPECT_TRUE(prompt.shown().isEmpty());
    // The start clears S_EXIT, MLOCK and MACH CONT, replaces the old TODAY with the fixed date and
    // turns FORM 2 into 6.
    for (const auto &[section, key, value] :
         {std::tuple{"USER INFOMATION", "S_EXIT", "0"}, std::tuple{"USER INFOMATION", "MLOCK", "0"},
          std::tuple{"DISPLAY INFOMATION", "MACH CONT", "0"},
          std::tuple{"USER INFOMATION", "TODAY", "261212"}, std::tuple{"USER INFOMATION", "FORM", "6"}})
        EXPECT_EQ(setting(section, key), value) << key;
}

TEST_F(StationLifeTest, SettingsOnlyFirstRunAndAMissingTicketMachine)
{
    {
        StationLife life(services());
        // "-INIT" only opens the settings dialog; no settings file is even created.
        EXPECT_EQ(life.start("-INIT"), StationLife::Start::SettingsOnly);
        EXPECT_EQ(events, QStringList{"settings"});
        EXPECT_FALSE(QFile::exists(settings)); // nothing else happened
    }
    // First run: the defaults, a word, the dialog; then the work of every start.
    events.clear();
    {
        // With no settings file the start shows one message, opens settings first, then continues
        // and writes defaults such as FIRST NO=1.
        StationLife life(services());
        EXPECT_EQ(life.start(""), StationLife::Start::Settled);
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_EQ(prompt.shown()[0].text, "はじめてお使いの方は、各種設定から行って下さい。　　");
        EXPECT_EQ(prompt.shown()[0].title, kStationCaption);
        EXPECT_EQ(events.first(), "settings");
        EXPECT_EQ(setting("RUDODO1 INFOMATION", "FIRST NO"), "1");
    }
    // The ticket machine's folder has gone: staff are asked to choose one; none chosen, or
    // one that is not there, ends the station.
    struct Case
    {
        const char *chosen;
        qsizetype messages;
    };
    // An empty choice ends after the first message. A choice whose folder does not exist adds a
    // second one.
    for (const Case c : {Case{"", 1}, Case{"/nonexistent/host", 2}}) {
        // Points HOST at a "gone" subfolder that is never created, so every pass starts with a
        // missing host.
        WriteSetting("TABLE INFOMATION", "HOST", folder.filePath("gone"), settings);
        chosenHost = QString::fromUtf8(c.chosen);
        events.clear();
        const qsizetype before = prompt.shown().size();
        StationLife life(services());
        EXPECT_EQ(life.start(""), StationLife::Start::NoHost) << c.chosen;
        EXPECT_EQ(events, (QStringList{"wait for host", "choose host"})) << c.chosen;
        ASSERT_EQ(prompt.shown().size() - before, c.messages) << c.chosen;
        EXPECT_EQ(prompt.shown()[before].text, "接続先設定を行って下さい。　");
        if (c.messages == 2) {
            EXPECT_EQ(prompt.shown().last().text, "ネットワーク上に接続先が見つかりません。　");
        }
    }
}

TEST_F(StationLifeTest, TheEndPublishesTheClosingPageClearsItsBitAndAsksBeforePoweringOff)
{
    WriteBytes(settings,
               "[USER INFOMATION]\r\nFORM=6\r\nS_DOWN=1\r\n[FTP INFOMATION]\r\nDOMAIN=example.jp\r\n"
               "FTP MSSGE=" +
                   Sjis("本日の業務は終了いたしました") + "\r\n");
    // The end is expected to delete this .talk file in the station folder in every case.
    WriteBytes(folder.filePath("012.talk"), "012\r\n");
    struct Case
    {
        bool bySignal;
        std::optional<MessagePrompt::Answer> answer;
        bool powerOff;
        qsizetype questions;
    };
    // Without a signal the staff are asked once: Yes powers off, and with nothing queued end
    // returns false. Ending by signal asks nothing and never powers off.
    for (const Case c :
         {Case{false, MessagePrompt::Answer::Yes, true, 1}, Case{false, std::nullopt, false, 1},
          Case{true, MessagePrompt::Answer::Yes, false, 0}}) {
        // A fresh prompt per case, so shown() holds only this case's questions.
        ScriptedPrompt answers;
        if (c.answer)
            answers.queueAnswer(*c.answer);
        events.clear();
        StationLifeServices life = services();
        life.prompt = &answers;
        EXPECT_EQ(StationLife(life).end(c.bySignal), c.powerOff);
        EXPECT_EQ(events, QStringList{"launch notifier -JWEND"});
        // FORM=6 becomes 2 at the end, while the start turns 2 into 6.
        EXPECT_EQ(setting("USER INFOMATION", "FORM"), "2"); // the keypad's bit stays
        EXPECT_FALSE(QFile::exists(folder.filePath("012.talk")));
        ASSERT_EQ(answers.shown().size(), c.questions);
        if (c.questions == 1) {
            EXPECT_EQ(answers.shown()[0].text, "パソコンをシャットダウンします。　　");
            EXPECT_EQ(answers.shown()[0].defaultAnswer, MessagePrompt::Answer::No); // Enter never powers off
        }
    }
}

} // namespace
