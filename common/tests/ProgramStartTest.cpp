// The installation folder as `cmake --install` lays it out, and how the five programs
// treat their switches and second copies.
#include "TestFiles.h"
#include "TestInstallation.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProgramStartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.installed()) << folder.error().toStdString();
        // A set-up station that does not start the keypad by itself.
        WriteBytes(folder.filePath("rudodo.ini"), "[USER INFOMATION]\r\nK_ANNAI=0\r\n[RUDODO1 INFOMATION]\r\n"
                                                  "FIRST NO=1\r\n");
    }

    // Every process started by a test is ended here, even when an assertion stopped the test
    // early.
    void TearDown() override
    {
        for (auto &process : running) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    // The process is kept in running so that TearDown ends it; the returned pointer stays valid
    // for the fixture's lifetime.
    QProcess *start(const QString &program, const QStringList &arguments)
    {
        if (program == u"voicer") // voicer runs while talk requests wait
            WriteBytes(folder.filePath("001.talk"), "001\r\n");
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(ProgramEnvironment());
        process->setWorkingDirectory(folder.path());
        process->start(folder.filePath(program), arguments);
        process->waitForStarted(5000);
        running.push_back(std::move(process));
        return running.back().get();
    }

    // A refused start ends by itself, quietly; an accepted one keeps running.
    static bool endsQuietly(QProcess *process)
    {
        // A refusal must be a normal exit with code 0 within five seconds; a crash or an error
        // code fails the check.
        return process->waitForFinished(5000) && process->exitStatus() == QProcess::NormalExit &&
               process->exitCode() == 0;
    }
    // A program still running after 800 ms counts as accepted.
    static bool keepsRunning(QProcess *process) { return !process->waitForFinished(800); }

    TestInstallationFolder folder;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(ProgramStartTest, InstallationFolderIsComplete)
{
    QStringList expected{"callboard",      "callpad",          "voicer",      "notifier",
                         "bartag",         "chime.wav",        "barred.wav",  "index.htm_",
                         "help/index.htm", "fonts/fonts.conf", "image/-g.gif"};
    // Five digit sets in ten digits each give fifty image names, for example "image/3br.gif".
    for (const char *set : {"b", "br", "g", "o", "r"})
        for (int digit = 0; digit <= 9; ++digit)
            expected << QStringLiteral("image/%1%2.gif").arg(digit).arg(set);
    for (int title = 1; title <= 5; ++title)
        expected << QStringLiteral("image/taitol%1.gif").arg(title);
    for (const QString &name : expected)
        EXPECT_TRUE(QFileInfo(folder.filePath(name)).size() > 0) << name.toStdString();

    // The template is Shift_JIS with CR LF and holds every placeholder of the status page.
    const QByteArray page = ReadBytes(folder.filePath("index.htm_"));
    for (const char *placeholder : {"BColor", "Imm", "Idd", "Ihh", "Inn", "Ititle", "Iname", "Imssg1",
                                    "Imssg2", "Imssg3", "Imssg4", "Imssg5", "Imaciban", "Inban", "Ibmsg"})
        EXPECT_TRUE(page.contains(placeholder)) << placeholder;
    EXPECT_TRUE(page.contains(Sjis("呼出状況")));
    // Every line feed must be part of a CR LF pair.
    EXPECT_EQ(page.count("\n"), page.count("\r\n"));
}

struct SwitchCase
{
    const char *program;
    QStringList arguments;
    bool accepted;
};

TEST_F(ProgramStartTest, SwitchesDecideWhetherAProgramRuns)
{
    // The rules differ by program: callpad refuses "-QX" and " -qx" but runs with "-qx", voicer
    // runs with " -ZORV " despite blanks and upper case, notifier refuses "-jftp" alone, and
    // callboard and bartag run with any arguments.
    const SwitchCase cases[] = {
        {"callpad", {}, false},
        {"callpad", {"-QX"}, false},
        {"callpad", {" -qx"}, false},
        {"voicer", {}, false},
        {"voicer", {"-zorv", "now"}, false},
        {"notifier", {}, false},
        {"notifier", {"-jftp"}, false},
        {"callpad", {"-qx"}, true},
        {"voicer", {" -ZORV "}, true},
        {"notifier", {"-JSD", "-JFTP"}, true},
        {"callboard", {"anything"}, true},
        {"bartag", {"-zorv"}, true},
    };
    for (const SwitchCase &c : cases) {
        QProcess *process = start(c.program, c.arguments);
        const QString label = c.program + (' ' + c.arguments.join(' '));
        if (c.accepted)
            EXPECT_TRUE(keepsRunning(process)) << label.toStdString();
        else
            EXPECT_TRUE(endsQuietly(process)) << label.toStdString();
        // Each case ends its process before the next one starts, so a running copy cannot make a
        // later start look refused.
        process->terminate();
        process->waitForFinished(5000);
    }
}

TEST_F(ProgramStartTest, SecondCopiesAreRefusedButForBartag)
{
    const SwitchCase cases[] = {
        {"callboard", {}, false},      {"callpad", {"-qx"}, false}, {"voicer", {"-zorv"}, false},
        {"notifier", {"-JRV"}, false}, {"bartag", {}, true},
    };
    for (const SwitchCase &c : cases) {
        QProcess *first = start(c.program, c.arguments);
        ASSERT_TRUE(keepsRunning(first)) << c.program;
        QProcess *second = start(c.program, c.arguments);
        if (c.accepted)
            EXPECT_TRUE(keepsRunning(second)) << c.program;
        else
            EXPECT_TRUE(endsQuietly(second)) << c.program;
        // The refused second start must leave the first copy running.
        EXPECT_EQ(first->state(), QProcess::Running) << c.program;
    }
    // A copy that was killed leaves no lock behind.
    running.front()->kill();
    running.front()->waitForFinished(5000);
    EXPECT_TRUE(keepsRunning(start("callboard", {})));
}

} // namespace
