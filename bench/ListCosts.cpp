// Measures what the number display's work on the day list costs for days of 1,000, 5,000
// and 10,000 records: the refresh after a change (read, snapshot, grid) and the apply of
// 1, 10 and 100 call codes (taken, applied under the list lock, stored durably).
// Prints medians in milliseconds.
#include "CallOperations.h"
#include "DisplaySnapshot.h"
#include "GridLayout.h"
#include "daylist/ReceptionList.h"
#include "settings/IniRedWrt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kDay = QStringLiteral("261212");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A busy day: three records in four handled ("済"), every fourth one still waiting; the
// latest thirty called ("呼").
QByteArray dayList(int records)
{
    QByteArray text;
    for (int record = 1; record <= records; ++record) {
        const QTime issued = QTime(8, 0).addSecs(record * 3);
        QByteArray status;
        QByteArray called;
        if (record > records - 30 || record % 4 != 0) {
            status = record > records - 30 ? QByteArray("\x8c\xc4") : QByteArray("\x8d\xcf"); // 呼, 済
            called = issued.addSecs(300).toString("HH:mm:ss").toLatin1();
        }
        // Ticket numbers run from 001 to 999 and start again.
        text += QByteArray::number((record - 1) % 999 + 1).rightJustified(3, '0') + '\t' +
                issued.toString("HH:mm:ss").toLatin1() + '\t' + called + "\t\t" + status + "\t\t\t\t\t\t\r\n";
    }
    return text;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::printf("%-8s %12s %12s %12s %12s\n", "records", "refresh", "1 code", "10 codes", "100 codes");
    for (const int records : {1000, 5000, 10000}) {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath("temp");
        const QString settings = SettingsPathOf(folder.path());
        write(settings,
              "[USER INFOMATION]\r\nTODAY=" + kDay.toLatin1() + "\r\nMLOCK=0\r\nSLOCK=0\r\nPLOCK=\r\n");
        const QString listPath = folder.filePath("temp/" + kDay + ".tmp");
        const QByteArray list = dayList(records);
        write(listPath, list);

        std::vector<double> refreshes;
        QElapsedTimer clock;
        for (int round = 0; round < 21; ++round) {
            clock.start();
            const DisplaySnapshot snapshot = TakeSnapshot(ReadListRecords(listPath), QTime(12, 0));
            const GridTexts grid = LayOutCalledNumbers(snapshot.called, false);
            refreshes.push_back(clock.nsecsElapsed() / 1e6);
            if (grid[0].isEmpty())
                std::printf("the grid came out empty\n");
        }

        std::vector<double> applies[3];
        const int batches[3] = {1, 10, 100};
        StationServices services{folder.path(), [] { return QTime(12, 0); },
                                 [](const QString &, const QString &) {}, [](const QString &) {}};
        for (int size = 0; size < 3; ++size) {
            for (int round = 0; round < 7; ++round) {
                write(listPath, list);
                QByteArray codes;
                for (int code = 0; code < batches[size]; ++code) // call waiting tickets 4, 8, 12, …
                    codes += "A0" + QByteArray::number(4 * (code + 1) % 1000).rightJustified(3, '0') +
                             "736565B\r\n";
                write(folder.filePath("hkcode.tmp"), codes);
                CallOperations operations(services);
                clock.start();
                operations.applyPendingOperations();
                applies[size].push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        std::printf("%-8d %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", records, median(refreshes),
                    median(applies[0]), median(applies[1]), median(applies[2]));
    }
    return 0;
}
