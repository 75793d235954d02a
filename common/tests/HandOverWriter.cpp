// Test helper: appends `count` add-and-call codes for the numbers from `first` on to the
// hand-over file, one at a time, as the keypad and the scanner would.
#include "exchange/HandOverFile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    const int first = arguments[2].toInt();
    const int count = arguments[3].toInt();
    for (int number = first; number < first + count; ++number) {
        const QString code = QStringLiteral("A0") + QString::number(number).rightJustified(3, u'0') +
                             QStringLiteral("+00000B");
        if (!AppendOperationCode(arguments[1], code))
            return 1;
    }
    return 0;
}
