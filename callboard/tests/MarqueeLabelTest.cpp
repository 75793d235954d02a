// The message band: it runs while it has text to show, and takes no frames otherwise.
#include "MarqueeLabel.h"
#include "Waiting.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MarqueeLabelTest, TextRunsFromRightToLeftAndAnEmptyBandRests)
{
    MarqueeLabel band;
    band.resize(600, 40);
    QPalette palette = band.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    band.setPalette(palette);
    band.show();
    EXPECT_FALSE(band.isMoving()); // nothing to show

    band.setCaption(QStringLiteral("※表示中の番号の方は、会計窓口へお越し下さい。"));
    band.restartAnimation();
    EXPECT_TRUE(band.isMoving());
    // The leftmost column of white pixels moves left as time passes.
    const auto textStart = [&band] {
        const QImage frame = band.grab().toImage();
        for (int x = 0; x < frame.width(); ++x)
            for (int y = 0; y < frame.height(); ++y)
                if (qGray(frame.pixel(x, y)) > 128)
                    return x;
        return frame.width();
    };
    // The text comes in from the right, about 60 pixels a second at this height.
    ASSERT_TRUE(WaitUntil([&] { return textStart() < 600; }, kHungTestMs));
    const int first = textStart();
    EXPECT_TRUE(WaitUntil([&] { return textStart() < first - 10; }, kHungTestMs));

    band.setCaption(QString());
    EXPECT_FALSE(band.isMoving());
    band.setCaption(QStringLiteral("x"));
    band.hide();
    EXPECT_FALSE(band.isMoving());
}

} // namespace
