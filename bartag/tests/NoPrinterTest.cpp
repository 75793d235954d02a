// The window on a machine whose print system knows no printer (the test points the print
// system at nothing).
#include "CardPaper.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(NoPrinterTest, WindowOpensSaysSoAndPrintsNothing)
{
    QStringList warnings;
    CardPaper window([&](const QString &title, const QString &text) { warnings << title + ": " + text; });
    window.show();
    QTest::qWait(200);
    EXPECT_EQ(warnings, QStringList{"専用バーコード印刷: 指定のプリンター情報が見つかりません。　　"});
    EXPECT_TRUE(window.findChild<QPushButton *>("cmdPrint")->isEnabled());
    window.findChild<QComboBox *>("cmbPrinter")->setEditText("anything");
    EXPECT_FALSE(window.print());
    window.findChild<QPushButton *>("cmdClose")->click();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
