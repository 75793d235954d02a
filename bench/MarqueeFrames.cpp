// Measures what one frame of a message band costs: the band of a 1920×1080 station
// (1920 pixels wide, its font at the station's size) with a long news caption, painted as
// the animation paints it, frame after frame. Prints the mean, the 95th percentile and the
// longest frame in milliseconds.
#include "MarqueeLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    MarqueeLabel band;
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setBold(true);
    font.setPixelSize(1080 / 32); // as the frame sizes it
    band.setFont(font);
    band.resize(1920, font.pixelSize() * 3 / 2);
    QString caption = QStringLiteral(
        "※このメッセージをダブルクリックすると、この画面を終了できます。　　　　◆◆トピックス 　");
    for (int topic = 1; caption.size() < 800; ++topic)
        caption +=
            QStringLiteral("◆本日のお知らせその%1：ただ今、春の健康キャンペーンを実施しております。　　")
                .arg(topic);
    band.setCaption(caption);

    QImage target(band.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    QElapsedTimer clock;
    for (int frame = 0; frame < 600; ++frame) {
        clock.start();
        band.render(&target);
        frames.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double ms : frames)
        sum += ms;
    std::printf("caption %lld characters, band %dx%d: mean %.3f ms, p95 %.3f ms, max %.3f ms per frame\n",
                static_cast<long long>(caption.size()), band.width(), band.height(), sum / frames.size(),
                frames[frames.size() * 95 / 100], frames.back());
    return 0;
}
