#include "QrSymbol.h"

#include <qrencode.h>

#include <memory>

QrSymbol EncodeQr(const QByteArray &utf8)
{
    QrSymbol symbol;
    // Version 0: the smallest symbol that holds the text; 8-bit mode keeps every byte.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return symbol;
    symbol.side = code->width;
    symbol.modules.reserve(symbol.side * symbol.side);
    for (int i = 0; i < symbol.side * symbol.side; ++i)
        symbol.modules.append((code->data[i] & 1) != 0);
    return symbol;
}
