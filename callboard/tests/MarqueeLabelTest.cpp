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
    QTest::qWait(400);
    const int first = textStart();
    QTest::qWait(400);
    const int second = textStart();
    EXPECT_LT(first, 600);
    EXPECT_LT(second, first - 10); // about 60 pixels a second at this height

    band.setCaption(QString());
    EXPECT_FALSE(band.isMoving());
    band.setCaption(QStringLiteral("x"));
    band.hide();
    EXPECT_FALSE(band.isMoving());
}

} // namespace
