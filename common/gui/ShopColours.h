#pragma once

#include <QColor>

// The background of a "SHOP COLOR" colour pair (the text is white); outside 1 to 8: 3.
inline QColor ShopColour(long long value)
{
    static const QColor colours[] = {{255, 154, 206}, {99, 101, 255}, {99, 154, 206}, {99, 154, 49},
                                     {206, 154, 0},   {208, 64, 0},   {176, 0, 0},    {156, 101, 99}};
    return colours[(value >= 1 && value <= 8 ? value : 3) - 1];
}
