/*
 * Carries a laid-out ticket to a printer by one of two paths. The CUPS path first asks CUPS for
 * the queue's state and only then paints every copy into one Qt print job. The ESC/POS path paints
 * the ticket into a monochrome image at 8 dots a millimetre, packs it into command bytes and
 * writes those to a device file or a TCP socket within a deadline. Each path returns a
 * PrintOutcome whose notice is the Japanese text for staff.
 */
#include "TicketOutputs.h"

#include "PaintTicket.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTcpSocket>

#include <cups/cups.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr double kRasterDotsPerMm = 8; // 203 dpi, the resolution of receipt printers
constexpr int kEscPosBandRows = 256;
constexpr quint16 kRawPrintingPort = 9100;
constexpr int kPrinterStateStopped = 5; // IPP printer-state "stopped"

struct CupsQueueState
{
    QString name; // empty: no such queue
    QString notice;
};

// Looks the queue up once and reads its state from the options CUPS returns with the destination.
CupsQueueState queueState(const QString &queue)
{
    CupsQueueState state;
    const QByteArray wanted = queue.toUtf8();
    // Freed with cupsFreeDests as a one-element list, whichever way the function returns.
    const std::unique_ptr<cups_dest_t, void (*)(cups_dest_t *)> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.isEmpty() ? nullptr : wanted.constData(), nullptr),
        [](cups_dest_t *d) { cupsFreeDests(1, d); });
    if (!dest) {
        state.notice = queue.isEmpty() ? QStringLiteral("既定のプリンターが設定されていません。")
                                       : QStringLiteral("プリンター「%1」が見つかりません。").arg(queue);
        return state;
    }
    state.name = QString::fromUtf8(dest->name);
    const char *printerState = cupsGetOption("printer-state", dest->num_options, dest->options);
    const QString reasons =
        QString::fromUtf8(cupsGetOption("printer-state-reasons", dest->num_options, dest->options));
    // Paper reasons are checked first, so a queue both stopped and out of paper is reported as out
    // of paper.
    if (reasons.contains(QStringLiteral("media-empty")) || reasons.contains(QStringLiteral("media-needed")))
        state.notice = QStringLiteral("プリンター「%1」の用紙がありません。").arg(state.name);
    else if (printerState != nullptr && QByteArray(printerState).toInt() == kPrinterStateStopped)
        state.notice = QStringLiteral("プリンター「%1」が停止しています。").arg(state.name);
    return state;
}

PrintOutcome failed(const QString &notice)
{
    return {false, notice};
}

// Waits until the descriptor takes bytes, at most until `deadline` (ms since the epoch).
bool writeAllBefore(int fd, const QByteArray &bytes, qint64 deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // Each pass recomputes the time left, so retries never stretch past the deadline.
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0)
            return false;
        pollfd ready{fd, POLLOUT, 0};
        // A timeout or any poll error gives up.
        if (::poll(&ready, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t step =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        // EAGAIN and EINTR mean try again; a zero-byte write also loops.
        if (step < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (step > 0)
            written += step;
    }
    return true;
}

} // namespace

PrintOutcome PrintOnCups(const TicketLayout &layout, int copies, const QString &queue)
{
    const CupsQueueState state = queueState(queue);
    // A missing queue, a stopped one or one without paper gets no job at all.
    if (state.name.isEmpty() || !state.notice.isEmpty())
        return failed(state.notice);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(state.name);
    if (!printer.isValid())
        return failed(QStringLiteral("プリンター「%1」を使えません。").arg(state.name));
    printer.setFullPage(true);
    // The page is the ticket's exact size with no margins, so painting starts at the paper's
    // corner.
    printer.setPageSize(QPageSize(QSizeF(layout.widthMm, layout.heightMm), QPageSize::Millimeter,
                                  QStringLiteral("ticket"), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("ticket"));
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("プリンター「%1」に印刷できません。").arg(state.name));
    // Device pixels a millimetre from the printer's dpi, e.g. 600 dpi gives about 23.6.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        PaintTicket(painter, layout, dotsPerMm);
    }
    if (!painter.end())
        return failed(QStringLiteral("プリンター「%1」に印刷できません。").arg(state.name));
    return {true, {}};
}

QImage TicketRaster(const TicketLayout &layout, TicketPaper paper)
{
    const double printable = PrintableWidthMm(paper);
    // The width comes from the paper's printable width, not from the layout.
    const int width = qRound(printable * kRasterDotsPerMm);
    const int height = qRound(layout.heightMm * kRasterDotsPerMm);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Shifts left by half the unprintable margin so the layout stays centred: a layout 8 mm
        // wider than the printable width moves 4 mm, 32 dots.
        painter.translate(-(layout.widthMm - printable) / 2 * kRasterDotsPerMm, 0);
        PaintTicket(painter, layout, kRasterDotsPerMm);
    }
    // A plain threshold, no dithering, so bars and modules keep hard edges.
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

QByteArray EscPosTicket(const QImage &raster, int copies)
{
    // Rounded up to whole bytes: 576 dots need 72, 577 need 73.
    const int bytesPerRow = (raster.width() + 7) / 8;
    // In Format_Mono a set bit is colour index 1; which index is black depends on the table.
    const bool oneIsBlack = raster.colorCount() > 1 && qGray(raster.color(1)) < qGray(raster.color(0));
    QByteArray ticket;
    for (int band = 0; band < raster.height(); band += kEscPosBandRows) {
        // Bands of at most 256 rows: 600 rows go as 256, 256 and 88.
        const int rows = qMin(kEscPosBandRows, raster.height() - band);
        ticket += QByteArray("\x1d\x76\x30\x00", 4);
        // Width in bytes and row count follow the band header, each low byte first.
        ticket += char(bytesPerRow & 0xff);
        ticket += char(bytesPerRow >> 8);
        ticket += char(rows & 0xff);
        ticket += char(rows >> 8);
        for (int y = band; y < band + rows; ++y) {
            const uchar *line = raster.constScanLine(y);
            for (int x = 0; x < bytesPerRow; ++x)
                ticket += char(oneIsBlack ? line[x] : uchar(~line[x]));
        }
    }
    QByteArray bytes;
    bytes += QByteArray("\x1b\x40", 2); // initialise
    // The bands are built once and repeated for every copy, each followed by its own cut.
    for (int copy = 0; copy < copies; ++copy) {
        bytes += ticket;
        bytes += QByteArray("\x1d\x56\x42\x00", 4); // feed to the cutter and cut
    }
    return bytes;
}

PrintOutcome SendToReceiptPrinter(const QByteArray &bytes, const QString &device, int timeoutMs)
{
    const QString silent = QStringLiteral("レシートプリンター（%1）が応答しません。").arg(device);
    // A leading slash means a device file; anything else is read as host:port.
    if (device.startsWith(u'/')) {
        // Opened non-blocking so the poll in writeAllBefore, not a blocked write, decides how long
        // to wait.
        const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return failed(QStringLiteral("レシートプリンター（%1）を開けません。").arg(device));
        const bool sent = writeAllBefore(fd, bytes, QDateTime::currentMSecsSinceEpoch() + timeoutMs);
        ::close(fd);
        return sent ? PrintOutcome{true, {}} : failed(silent);
    }
    // Split at the last colon; without one the whole text is the host and the port is 9100, while
    // an unreadable port or an empty host is refused.
    const qsizetype colon = device.lastIndexOf(u':');
    const QString host = colon > 0 ? device.left(colon) : device;
    bool portRead = colon > 0;
    const quint16 port = colon > 0 ? device.mid(colon + 1).toUShort(&portRead) : kRawPrintingPort;
    if (!portRead || host.isEmpty())
        return failed(QStringLiteral("レシートプリンターの接続先「%1」が読めません。").arg(device));
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(timeoutMs))
        return failed(silent);
    socket.write(bytes);
    // Keeps waiting until every byte has left Qt's buffer, each wait bounded by the timeout.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return failed(silent);
    socket.disconnectFromHost();
    // Waits for the close so queued bytes can leave before the socket goes; the result does not
    // change the outcome.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return {true, {}};
}
