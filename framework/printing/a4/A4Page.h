#pragma once

#include "A4Layout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;

// Draws one text page as a graphic page on painter's device (a printer page, a
// PDF page, a picture): the lines one under the other in the layout's fonts, its
// areas, the page picture and logo, and the placeholder lines "$BARCODE$" (Code
// 128 of barcodeText), "$QRURL$" (QR code of qrText, qrSide device pixels square)
// and "$MAP$" (mapPicture: JPEG, bitmap or icon bytes). lineSize, leftMargin,
// topMargin (device pixels) and pageColor (-1 no fill, else 0x00BBGGRR) serve when
// layoutText has no "##" part; otherwise the layout's millimetres replace them.
// "$QRURL$" placeholders are removed from lines once drawn. A document of several
// pages calls it once per page, the caller starting each new page.
void DrawA4Page(QPainter &painter, int lineSize, int leftMargin, const QString &qrText, const QString &barcodeText,
                const QByteArray &mapPicture, const QString &layoutText, QStringList &lines, int qrSide,
                int pageColor, int topMargin);
// The same on a device of one page, with a painter of its own.
void DrawA4Page(QPaintDevice &device, int lineSize, int leftMargin, const QString &qrText,
                const QString &barcodeText, const QByteArray &mapPicture, const QString &layoutText,
                QStringList &lines, int qrSide, int pageColor, int topMargin);

// Draws the lines with areas and page settings (layoutGiven: lineSize, topMargin
// and leftMargin are millimetres, else device pixels). Nothing is drawn when lines
// or areas are empty.
void RenderA4Page(QPainter &painter, int lineSize, int topMargin, const QString &qrText, const QString &barcodeText,
                  const QByteArray &mapPicture, bool layoutGiven, const QList<A4Area> &areas, QStringList &lines,
                  int qrSide, int pageColor, int leftMargin);
