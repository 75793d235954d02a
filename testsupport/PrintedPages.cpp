/*
 * Runs command-line tools and reads their standard output. lpstat tells when the print queue is
 * empty, pdftoppm renders a PDF's pages to PNG files, and zbarimg reads the codes on each image.
 */
#include "PrintedPages.h"

#include "Waiting.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that cannot start, or that runs longer than two minutes, gives whatever output it
    // wrote, which may be empty.
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString WaitForPrintedPdf(const QString &outFolder, const QString &queue, int milliseconds)
{
    QString pdf;
    WaitUntil(
        [&] {
            const QStringList pdfs = QDir(outFolder).entryList({"*.pdf"}, QDir::Files);
            // A PDF is taken only once lpstat lists no job for the queue; until then `pdf` stays
            // empty.
            if (pdfs.isEmpty() || !RunTool("lpstat", {"-o", queue}).trimmed().isEmpty())
                return false;
            pdf = QDir(outFolder).filePath(pdfs.first());
            return true;
        },
        milliseconds);
    return pdf;
}

QStringList CodesOnImage(const QString &image)
{
    QStringList codes =
        RunTool("zbarimg", {"--nodbus", "--raw", "-q", image}).split('\n', Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

QList<QStringList> CodesOnPdfPages(const QString &pdf, int dpi)
{
    QTemporaryDir pages;
    RunTool("pdftoppm", {"-r", QString::number(dpi), "-png", pdf, pages.filePath("page")});
    QList<QStringList> result;
    for (const QString &image : QDir(pages.path()).entryList({"page*.png"}, QDir::Files, QDir::Name))
        result << CodesOnImage(pages.filePath(image));
    return result;
}
