// Operation codes and the hand-over file: any scan and any file of codes is safe; the
// scanner accepts only well-formed codes, and applying codes to the day list leaves the
// lines of every other number exactly as they were.
#include "CodeApplication.h"
#include "FuzzInput.h"
#include "exchange/OperationCode.h"
#include "exchange/ScannerCollector.h"
#include "text/TextEncoding.h"

#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// The lines of a text without their line ends.
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (text.endsWith('\n') || text.isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QList<QByteArray> withoutNumbers(const QList<QByteArray> &lines, const QSet<QByteArray> &numbers)
{
    QList<QByteArray> kept;
    for (const QByteArray &line : lines) {
        if (!numbers.contains(line.left(line.indexOf('\t'))))
            kept << line;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QByteArray scanned = input.until('\n');
    const QByteArray codes = input.until('\f');
    const QByteArray list = input.rest();

    ScannerCollector collector(input.choice(2) ? ScannerCollector::LongScan::KeepCollecting
                                               : ScannerCollector::LongScan::StopCollecting);
    for (QChar key : QString::fromLatin1(scanned)) {
        const auto result = collector.keyTyped(key);
        if (result.accepted) {
            const QString &code = *result.accepted;
            FUZZ_CHECK(code.size() == OperationCode::kLength);
            FUZZ_CHECK(code.front().toUpper() == u'A' && code.back().toUpper() == u'B');
        }
    }

    const QStringList lines = fromCp932(codes).split(u'\n');
    QSet<QByteArray> numbers;
    CodeApplication application(list, QStringLiteral("10:00:00"));
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const OperationCode code(line);
        if (code.isValid())
            numbers.insert(toCp932(code.number()));
        application.apply(line);
    }
    for (const QString &called : application.calledNumbers())
        FUZZ_CHECK(numbers.contains(toCp932(called)));
    // Lines of numbers no code names keep their bytes and their order.
    FUZZ_CHECK(withoutNumbers(linesOf(application.text()), numbers) ==
               withoutNumbers(linesOf(list), numbers));
    return 0;
}
