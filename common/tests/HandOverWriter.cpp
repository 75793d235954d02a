// Test helper: appends `count` distinct codes to the hand-over file, as the keypad would.
#include "HandOverFile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    for (int index = 0; index < arguments[3].toInt(); ++index) {
        const QString code = QStringLiteral("A%1%2736565B").arg(arguments[2]).arg(index, 3, 10, QChar(u'0'));
        if (!AppendOperationCode(arguments[1], code))
            return 1;
    }
    return 0;
}
