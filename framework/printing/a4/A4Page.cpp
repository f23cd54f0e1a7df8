/*
 * Paints one text page on a QPainter, mixing plain lines, lines split into areas by column, and
 * placeholder lines that become pictures or codes. DrawA4Page parses the layout text, lets its
 * page settings replace the arguments, draws the page picture and logo, and hands over to
 * RenderA4Page. That walks down the lines with a running y, takes one branch for each line, and
 * moves y by the fixed pitch or by the height the branch left. Drawing is done in device pixels,
 * with deviceMetrics supplying the scale for millimetres.
 */
#include "A4Page.h"

#include "A4Codes.h"

#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// What the page needs of its device.
struct TDeviceMetrics
{
    // Printable area in pixels.
    int Width = 0;
    int Height = 0;
    // Hundredths of a millimetre per pixel.
    double Sx = 1;
    double Sy = 1;
    int DpiX = 96;
    int DpiY = 96;
    // The physical offset of the printable area on the sheet, in pixels.
    QPoint Offset;
};

// Sx and Sy serve toPixels: 200 mm across 4000 pixels give 200 * 100 / 4000 = 5, so 10 mm become
// 1000 / 5 = 200 pixels. A device that reports no size gets the scale 1, which avoids a division
// by zero. Offset stays (0, 0) on a device without a page layout, such as a picture.
TDeviceMetrics deviceMetrics(const QPaintDevice &device)
{
    TDeviceMetrics metrics;
    metrics.Width = device.width();
    metrics.Height = device.height();
    metrics.DpiX = device.logicalDpiX();
    metrics.DpiY = device.logicalDpiY();
    metrics.Sx = metrics.Width > 0 && device.widthMM() > 0 ? device.widthMM() * 100.0 / metrics.Width : 1;
    metrics.Sy = metrics.Height > 0 && device.heightMM() > 0 ? device.heightMM() * 100.0 / metrics.Height : 1;
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(&device))
        metrics.Offset = paged->pageLayout().paintRectPixels(metrics.DpiX).topLeft();
    return metrics;
}

// Millimetres (or hundredths over a scale) to pixels, the fraction dropped.
int toPixels(int millimetres, double scale)
{
    return int(millimetres * 100 / scale);
}

// A picture file by its extension: ".JPG" as JPEG, ".BMP" as a bitmap, any
// other an empty picture. A file that cannot be read is told as a transient
// warning and gives an empty picture.
QImage loadImageFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    const char *format = suffix == u"JPG" ? "JPEG" : suffix == u"BMP" ? "BMP" : nullptr;
    if (!format)
        return QImage();
    QImageReader reader(fileName, format);
    QImage image = reader.read();
    if (image.isNull())
        ShowTransientMessage(QCoreApplication::translate("A4Page", "Σφάλμα κατά την εισαγωγή εικόνας:\r\n")
                                 + reader.errorString(),
                             QString(), MessageIcon::Warning);
    return image;
}

// Sets font, pen and background together, so a character does not inherit them from the area drawn
// before it. A PointSize of 0 or less leaves QFont's default size, as Qt accepts only positive
// sizes.
void applyArea(QPainter &painter, const A4Area &area)
{
    QFont font(area.FontName);
    if (area.PointSize > 0)
        font.setPointSize(area.PointSize);
    font.setBold(area.Bold);
    font.setItalic(area.Italic);
    painter.setFont(font);
    painter.setPen(ColorFromNumber(area.TextColor));
    painter.setBackground(ColorFromNumber(area.BackColor, Qt::white));
    painter.setBackgroundMode(area.Transparent ? Qt::TransparentMode : Qt::OpaqueMode);
}

// Text with the top of its cell at (x, y).
void drawTextAt(QPainter &painter, int x, int y, const QString &text)
{
    // drawText takes the baseline, so the ascent is added to make y the top.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

bool inRows(const A4Area &area, int row)
{
    return area.RowFrom <= row && row <= area.RowTo;
}

// The area of column of row: among those covering it the one starting furthest
// right (the first of equals), else area 0.
int areaOfColumn(const QList<A4Area> &areas, int row, int column)
{
    // With one area on columns 1 to 80 and another on 20 to 40 of the same row, column 25 goes to
    // the second (20 > 1) and column 50 to the first.
    int found = -1;
    for (int i = 0; i < areas.size(); ++i) {
        const A4Area &area = areas.at(i);
        if (inRows(area, row) && area.ColFrom <= column && column <= area.ColTo
            && (found < 0 || area.ColFrom > areas.at(found).ColFrom))
            found = i;
    }
    return std::max(found, 0);
}

// A line that lies in an area, character by character; gives its height.
int renderAreaLine(QPainter &painter, const TDeviceMetrics &metrics, const QList<A4Area> &areas, const QString &line,
                   int row, int left, int y)
{
    // The added blank gives even an empty line one column to measure; without it the loop would
    // not run and the height would stay -1.
    const QString text = line + u' ';
    int x = left;
    int height = -1;
    // The running left of each area placed by its own position.
    QHash<int, int> placedX;
    for (int column = 1; column <= text.size(); ++column) {
        const int index = areaOfColumn(areas, row, column);
        const A4Area &area = areas.at(index);
        // The font must be set before measuring, since advance and height come from the painter's
        // current font.
        applyArea(painter, area);
        const QFontMetrics fontMetrics = painter.fontMetrics();
        const QString character(text.at(column - 1));
        const int advance = fontMetrics.horizontalAdvance(character);
        int charX = x;
        int charY = y;
        if (index != 0) {
            // The rows of a placed area stack from its top by its own font height, not by the page
            // pitch: with RowFrom 5 and a height of 40, row 7 lies 80 pixels below PosYmm.
            if (area.PosYmm >= 0)
                charY = toPixels(area.PosYmm, metrics.Sy) + fontMetrics.height() * (row - area.RowFrom);
            if (area.PosXmm >= 0) {
                // The first character of the area in this line starts at PosXmm, later ones where
                // the previous one ended. The hash lives for one line, so the next row starts at
                // PosXmm again.
                charX = placedX.value(index, toPixels(area.PosXmm, metrics.Sx));
                placedX.insert(index, charX + advance);
            }
        }
        drawTextAt(painter, charX, charY, character);
        // The flow position advances for placed characters too, so text to the right of a placed
        // area keeps its column.
        x += advance;
        height = std::max(height, fontMetrics.height());
    }
    return height;
}

// The "$MAP$" line; gives the drawn height, 0 when the bytes are no picture.
int drawMap(QPainter &painter, const TDeviceMetrics &metrics, const QByteArray &mapPicture, int y)
{
    TImage decoder;
    if (!StringToPicture(decoder, mapPicture))
        return 0;
    const QImage &map = decoder.Picture().image();
    // Twice the picture's size, centred and moved 10 pixels left: a map 400 wide on a page of 2000
    // starts at (2000 - 800) / 2 - 10 = 590.
    const QRect target((metrics.Width - 2 * map.width()) / 2 - 10, y, 2 * map.width(), 2 * map.height());
    painter.drawImage(target, map);
    return target.height();
}

} // namespace

void RenderA4Page(QPainter &painter, int lineSize, int topMargin, const QString &qrText, const QString &barcodeText,
                  const QByteArray &mapPicture, bool layoutGiven, const QList<A4Area> &areas, QStringList &lines,
                  int qrSide, int pageColor, int leftMargin)
{
    // areas.first() below needs at least one area, and an inactive painter has no device to
    // measure.
    if (lines.isEmpty() || areas.isEmpty() || !painter.isActive())
        return;
    const TDeviceMetrics metrics = deviceMetrics(*painter.device());
    painter.save();
    if (pageColor != -1)
        painter.fillRect(QRect(0, 0, metrics.Width, metrics.Height), ColorFromNumber(pageColor));
    int pitch = lineSize;
    int left = leftMargin;
    int top = topMargin;
    if (layoutGiven) {
        pitch = toPixels(lineSize, metrics.Sy);
        left = leftMargin < 0 ? metrics.Offset.x() : toPixels(leftMargin, metrics.Sx);
        top = topMargin < 0 ? metrics.Offset.y() : toPixels(topMargin, metrics.Sy);
    }
    static const QString qrPlaceholder = QStringLiteral("$QRURL$");
    const A4Area &outside = areas.first();
    int y = top;
    // Kept across lines: a "$QRURL$" line with no other text sets no height, so it advances by
    // that of the line before.
    int height = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const int row = r + 1;
        QString line = lines.at(r);
        // Areas are tested first, so a placeholder in a row that belongs to an area is drawn as
        // ordinary characters. Rows count from 1, which keeps an area 0 with rows 0 out of the
        // test.
        if (std::any_of(areas.begin(), areas.end(), [row](const A4Area &area) { return inRows(area, row); })) {
            height = renderAreaLine(painter, metrics, areas, line, row, left, y);
        } else {
            applyArea(painter, outside);
            const int textHeight = painter.fontMetrics().height();
            if (line.trimmed().isEmpty()) {
                height = textHeight;
            } else if (line == u"$MAP$") {
                const int mapHeight = drawMap(painter, metrics, mapPicture, y);
                height = mapHeight > 0 ? mapHeight : textHeight;
            } else if (line.contains(qrPlaceholder)) {
                // Without qrText the line stays as it is in lines and nothing is drawn for it.
                if (!qrText.isEmpty()) {
                    const QImage code = QrCodeImage(qrText);
                    if (!code.isNull()) {
                        const int x = painter.fontMetrics().horizontalAdvance(line.left(line.indexOf(qrPlaceholder)));
                        // Smoothing is off so that the modules of the code keep hard edges when
                        // the picture is scaled to qrSide.
                        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                        painter.drawImage(QRect(x, y, qrSide, qrSide), code);
                    }
                    line.remove(qrPlaceholder);
                    // Writes the shortened line back to the caller's list; this happens even when
                    // no code picture could be made.
                    lines[r] = line;
                    if (!line.trimmed().isEmpty()) {
                        drawTextAt(painter, left, y, line);
                        height = textHeight;
                    }
                }
            } else if (line.trimmed() == u"$BARCODE$") {
                // Whole factors keep the bars evenly wide. At 600 dpi the factor is 4, giving a
                // code of 1800 by 320 pixels; below 150 dpi the division gives 0 and is raised to
                // 1.
                const int kx = std::max(1, metrics.DpiX / 150);
                const int ky = std::max(1, metrics.DpiY / 150);
                const QRect code((metrics.Width - 450 * kx) / 2 - 10, y, 450 * kx, 80 * ky);
                // Verdana 12 points at the bar code's 96 pixels per inch, scaled as the code.
                height = DrawCode128(painter, code, barcodeText, 16 * ky) ? code.height() : textHeight;
            } else {
                drawTextAt(painter, left, y, line);
                height = textHeight;
            }
        }
        // A pitch of 1 or more moves each line by the same amount, whatever was drawn in it.
        y += pitch < 1 ? height : pitch;
    }
    painter.restore();
}

void DrawA4Page(QPainter &painter, int lineSize, int leftMargin, const QString &qrText, const QString &barcodeText,
                const QByteArray &mapPicture, const QString &layoutText, QStringList &lines, int qrSide,
                int pageColor, int topMargin)
{
    // Must come before deviceMetrics, because device() is null on an inactive painter.
    if (!painter.isActive())
        return;
    TA4Layout layout;
    const bool layoutGiven = ParseA4Layout(layoutText, layout);
    // Only the page settings depend on the "##" part; the parsed areas are used either way.
    if (layoutGiven) {
        lineSize = layout.LineSize;
        topMargin = layout.TopMargin;
        leftMargin = layout.LeftMargin;
        pageColor = layout.PageColor;
    }
    const TDeviceMetrics metrics = deviceMetrics(*painter.device());
    // A missing file is passed over silently; loadImageFile warns only about one that exists but
    // cannot be read.
    if (!layout.PageImage.isEmpty() && QFileInfo::exists(layout.PageImage)) {
        const QImage page = loadImageFile(layout.PageImage);
        if (!page.isNull())
            painter.drawImage(QRect(0, 0, metrics.Width, metrics.Height), page);
    }
    if (!layout.LogoImage.isEmpty() && QFileInfo::exists(layout.LogoImage)) {
        const QImage logo = loadImageFile(layout.LogoImage);
        if (!logo.isNull()) {
            // The division is whole: at 300 dpi the factor is 3, so a logo 200 pixels wide is
            // drawn 600 wide.
            const int width = logo.width() * (metrics.DpiX / 96);
            const int height = logo.height() * (metrics.DpiY / 96);
            painter.drawImage(QRect((metrics.Width - width) / 2, 0, width, height), logo);
        }
    }
    // RenderA4Page takes topMargin third and leftMargin last, the reverse of DrawA4Page. Both are
    // int, so the compiler would not notice a swap.
    RenderA4Page(painter, lineSize, topMargin, qrText, barcodeText, mapPicture, layoutGiven, layout.Areas, lines,
                 qrSide, pageColor, leftMargin);
}

void DrawA4Page(QPaintDevice &device, int lineSize, int leftMargin, const QString &qrText,
                const QString &barcodeText, const QByteArray &mapPicture, const QString &layoutText,
                QStringList &lines, int qrSide, int pageColor, int topMargin)
{
    // If painting cannot begin on the device, the painter stays inactive and the call below
    // returns without touching lines.
    QPainter painter(&device);
    DrawA4Page(painter, lineSize, leftMargin, qrText, barcodeText, mapPicture, layoutText, lines, qrSide, pageColor,
               topMargin);
}
