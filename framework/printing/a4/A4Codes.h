#pragma once

#include <QImage>
#include <QString>

class QPainter;
class QRect;

// Draws the Code 128 bar code of text into rect: white ground, black bars of a
// whole number of device pixels each, centred, and the text under them in
// Verdana of textPixelSize. False, with nothing drawn, when text cannot be
// encoded (empty, or characters Code 128 does not carry).
bool DrawCode128(QPainter &painter, const QRect &rect, const QString &text, int textPixelSize);

// The QR code of text's UTF-8 bytes: one pixel per module, no quiet zone, black
// on white. A null image when text is empty or too long for a QR code.
QImage QrCodeImage(const QString &text);
