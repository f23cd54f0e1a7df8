#pragma once

#include <QColor>

// Colours are kept in settings and in the database as numbers 0x00BBGGRR: red
// in the low byte, blue in the third.
inline int ColorToNumber(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The colour of a stored number; a number outside 0 .. 0xFFFFFF gives fallback.
inline QColor ColorFromNumber(qint64 number, const QColor &fallback = Qt::black)
{
    if (number < 0 || number > 0xFFFFFF)
        return fallback;
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}
