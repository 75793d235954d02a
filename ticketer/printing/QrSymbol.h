#pragma once

#include <QByteArray>
#include <QList>

// A QR code's modules (libqrencode, error correction level M): `side` × `side` values,
// row by row, true for dark. Empty when the text cannot be encoded.
struct QrSymbol
{
    int side = 0;
    QList<bool> modules;

    bool dark(int x, int y) const { return modules[y * side + x]; }
};

QrSymbol EncodeQr(const QByteArray &utf8);
