#include "CardPaper.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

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
    // Qt's own texts (standard buttons, the print dialog) in Japanese, as in the other programs.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);

    CardPaper window(
        [](const QString &title, const QString &text) { QMessageBox::warning(nullptr, title, text); });
    window.show();
    return application.exec();
}
