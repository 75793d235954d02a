// Measures a read and a write of one key in settings files of 10 KB, 1 MB and 50 MB (a
// file that another program let grow). Prints medians in milliseconds.
#include "settings/IniRedWrt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts a copy; with seven rounds it returns index 3, the true middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::printf("%-10s %12s %12s\n", "size", "read", "write");
    // The target sizes are 10 KB times the factor: 10,240, 1,024,000 and 51,200,000 bytes. Each
    // filler line is 99 bytes, so a file overshoots its target by less than one line.
    for (const int megabytesTimesHundred : {1, 100, 5000}) {
        QTemporaryDir folder;
        const QString path = folder.filePath("rudodo.ini");
        QByteArray bytes = "[A]\r\nX=1\r\n";
        const QByteArray line = "FILLER=" + QByteArray(90, 'f') + "\r\n";
        while (bytes.size() < megabytesTimesHundred * 10 * 1024)
            bytes += line;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();

        std::vector<double> reads, writes;
        QElapsedTimer clock;
        for (int round = 0; round < 7; ++round) {
            clock.start();
            // An empty value counts as a failure and ends the run with exit code 1, as does a
            // failed write.
            if (ReadSetting(QStringLiteral("A"), QStringLiteral("X"), path).isEmpty())
                return 1;
            reads.push_back(clock.nsecsElapsed() / 1e6);
            clock.start();
            // Writing the round number makes each write differ from the value before it: "0"
            // replaces "1", then "1" replaces "0", and so on.
            if (!WriteSetting(QStringLiteral("A"), QStringLiteral("X"), QString::number(round), path))
                return 1;
            writes.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::printf("%-10s %12.1f %12.1f\n", qPrintable(QString::number(bytes.size() / 1024) + " KB"),
                    median(reads), median(writes));
    }
    return 0;
}
