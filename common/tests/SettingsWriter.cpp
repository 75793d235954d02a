// Test helper: writes "<prefix> <n>" = n for n from 0 to count-1 into a settings file,
// one write at a time, as a second program would.
#include "settings/IniRedWrt.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    const int count = arguments[3].toInt();
    for (int index = 0; index < count; ++index) {
        if (!WriteSetting("USER INFOMATION", QStringLiteral("%1 %2").arg(arguments[2]).arg(index),
                          QString::number(index), arguments[1]))
            return 1;
    }
    return 0;
}
