#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a print run put on paper, read back the way people read it: the PDFs of the tests'
// PDF printer (scripts/cups-test-printer.sh), rendered and scanned with zbar.

// A tool's standard output (waited for at most two minutes).
QString RunTool(const QString &program, const QStringList &arguments);

// The first PDF in `outFolder` once the queue has no job left; empty when none came within
// `milliseconds`.
QString WaitForPrintedPdf(const QString &outFolder, const QString &queue, int milliseconds);

// The codes zbar reads on an image, sorted.
QStringList CodesOnImage(const QString &image);

// The codes on each page of a PDF rendered at `dpi`, each page's sorted.
QList<QStringList> CodesOnPdfPages(const QString &pdf, int dpi = 300);
