// The status page as a ticket's QR code opens it in a phone's browser (headless Chromium):
// its few lines of script say whether the ticket's number is being called.
#include "StatusPage.h"
#include "TestFiles.h"
#include "text/TextEncoding.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The page's document once its scripts have run, as Chromium shows it at phone size.
QString renderedPage(const QString &page, const QString &fragment)
{
    QTemporaryDir profile;
    QProcess browser;
    browser.start("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                               "--disable-background-networking", "--disable-component-update",
                               "--user-data-dir=" + profile.path(), "--window-size=390,844", "--dump-dom",
                               "file://" + page + fragment});
    browser.waitForFinished(60000);
    return QString::fromUtf8(browser.readAllStandardOutput());
}

TEST(StatusPageScriptTest, TheTicketsNumberIsMarkedWhenItIsCalled)
{
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        GTEST_SKIP() << "chromium is missing: run through scripts/test.sh";
    PageTexts texts;
    texts.now = QDateTime(QDate(2026, 12, 13), QTime(10, 5));
    texts.shopName = "さくら歯科";
    texts.calledNumbers = "007 009 012 ";
    QTemporaryDir folder;
    const QString page = folder.filePath("index.htm");
    WriteBytes(page, toCp932(FillPageTemplate(fromCp932(ReadBytes(DATA_DIR "/index.htm_")), texts)));

    const QString called = renderedPage(page, "#009");
    EXPECT_TRUE(called.contains("<span class=\"mine\">009</span>")) << called.toStdString();
    EXPECT_TRUE(called.contains("009番の方をお呼びしています。")) << called.toStdString();
    EXPECT_TRUE(called.contains("class=\"turn now\""));

    const QString waiting = renderedPage(page, "#15");
    EXPECT_TRUE(waiting.contains("015番は、ただいまお呼びしている番号にはありません。"))
        << waiting.toStdString();
    EXPECT_FALSE(waiting.contains(QRegularExpression("<span class=\"mine\">\\d+</span>")));

    const QString plain = renderedPage(page, ""); // the page opened without a number
    EXPECT_TRUE(plain.contains("id=\"yourTurn\" class=\"turn\" style=\"display: none\""))
        << plain.toStdString();
}

} // namespace
