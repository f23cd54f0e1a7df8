/*
 * Turns text into printed codes: zint supplies the Code 128 bars, which are painted straight onto
 * a painter, and libqrencode the QR modules, which become a small image. Both functions encode the
 * text's UTF-8 bytes and give up before any drawing when the library refuses them. The library
 * objects sit in unique_ptrs with their own deleters, so each early return frees them.
 */
#include "A4Codes.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <cmath>
#include <memory>

#include <qrencode.h>
#include <zint.h>

namespace {

struct ZintDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

struct QrDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

bool DrawCode128(QPainter &painter, const QRect &rect, const QString &text, int textPixelSize)
{
    if (text.isEmpty())
        return false;
    const std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return false;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    const QByteArray data = text.toUtf8();
    // Codes below ZINT_ERROR are only warnings and are let through. The second call builds the bar
    // rectangles read below, at rotation 0.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        return false;

    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(qMax(1, textPixelSize));
    // Everything that can fail is done by now, so save and restore stay paired and a false result
    // leaves the painter untouched.
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int barsHeight = qMax(1, rect.height() - metrics.height());
    // Whole pixels keep equal bars equally wide. With 250 pixels and a symbol of 101 modules a
    // module is 2 pixels, the bars take 202 and start 24 from the left.
    const int module = qMax(1, rect.width() / symbol->width);
    const int left = rect.left() + (rect.width() - module * symbol->width) / 2;
    // The vector's units per module: the bars span the symbol's whole width.
    const double unit = double(symbol->vector->width) / symbol->width;

    painter.fillRect(rect, Qt::white);
    for (const zint_vector_rect *bar = symbol->vector->rectangles; bar; bar = bar->next) {
        // Converts vector units to modules: with 2 units per module, a bar at 6 of width 4 starts
        // at module 3 and spans 2.
        const int from = int(std::lround(bar->x / unit));
        const int count = qMax(1, int(std::lround(bar->width / unit)));
        painter.fillRect(QRect(left + from * module, rect.top(), count * module, barsHeight), Qt::black);
    }
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QRect(rect.left(), rect.top() + barsHeight, rect.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, text);
    painter.restore();
    return true;
}

QImage QrCodeImage(const QString &text)
{
    if (text.isEmpty())
        return QImage();
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest size that fits at error correction level L.
    // Text too long for any size gives null.
    const std::unique_ptr<QRcode, QrDeleter> code(QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!code)
        return QImage();
    QImage image(code->width, code->width, QImage::Format_RGB32);
    for (int y = 0; y < code->width; ++y) {
        // Only the lowest bit of a module's byte holds its colour; the other bits describe its
        // role.
        for (int x = 0; x < code->width; ++x)
            image.setPixel(x, y, (code->data[y * code->width + x] & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}
