/*
 * Turns the bytes a receipt printer would receive back into one image per cut ticket. Each band
 * command becomes a black-and-white image. Bands collect until a cut, and the cut stacks them top
 * to bottom into one ticket. Any byte the parser does not recognise fails the running test and
 * ends the parse, keeping the tickets read so far.
 */
#pragma once
// What a receipt printer spoken to in ESC/POS gets, turned back into pictures for zbar.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>

#include <gtest/gtest.h>

// What a receipt printer without a driver receives: its raster turned back into an image.
struct ReceivedTickets
{
    QList<QImage> tickets; // one per cut
    bool initialised = false;
};

inline ReceivedTickets ReadEscPos(const QByteArray &bytes)
{
    ReceivedTickets received;
    QList<QImage> bands;
    // The ticket is as wide as its widest band and as tall as all bands together. Narrower bands
    // are drawn at x = 0, so the white fill shows to their right.
    const auto flush = [&] {
        int width = 0, height = 0;
        for (const QImage &band : bands) {
            width = qMax(width, band.width());
            height += band.height();
        }
        QImage ticket(width, height, QImage::Format_RGB32);
        ticket.fill(Qt::white);
        QPainter painter(&ticket);
        int y = 0;
        for (const QImage &band : bands) {
            painter.drawImage(0, y, band);
            y += band.height();
        }
        painter.end();
        received.tickets << ticket;
        bands.clear();
    };
    qsizetype at = 0;
    const auto byte = [&](qsizetype offset) { return uchar(bytes.at(at + offset)); };
    while (at < bytes.size()) {
        if (bytes.mid(at, 2) == "\x1b\x40") {
            received.initialised = true;
            at += 2;
        } else if (bytes.mid(at, 4) == QByteArray("\x1d\x76\x30\x00", 4)) {
            // Width in bytes and row count follow the command as little-endian 16-bit values. For
            // example, bytes 0x30 0x00 give 48 bytes, which is 384 pixels.
            const int rowBytes = byte(4) | byte(5) << 8, rows = byte(6) | byte(7) << 8;
            QImage band(rowBytes * 8, rows, QImage::Format_RGB32);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < rowBytes * 8; ++x)
                    band.setPixel(x, y,
                                  byte(8 + y * rowBytes + x / 8) & (0x80 >> (x % 8)) ? qRgb(0, 0, 0)
                                                                                     : qRgb(255, 255, 255));
            bands << band;
            at += 8 + qsizetype(rows) * rowBytes;
        } else if (bytes.mid(at, 4) == QByteArray("\x1d\x56\x42\x00", 4)) {
            flush();
            at += 4;
        } else {
            ADD_FAILURE() << "unknown byte " << int(byte(0)) << " at " << at;
            break;
        }
    }
    return received;
}
