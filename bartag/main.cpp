#include "CardPaper.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

// The card printer. It examines no argument and allows several copies; it links nothing
// of the common base, so it finds its installation folder by itself.
int main(int argc, char **argv)
{
    const QString installationFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    const QString aliases = installationFolder + QStringLiteral("/fonts/fonts.conf");
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") && QFileInfo::exists(aliases))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(aliases));
    QApplication application(argc, argv);

    CardPaper window(
        [](const QString &title, const QString &text) { QMessageBox::warning(nullptr, title, text); });
    window.show();
    return application.exec();
}
