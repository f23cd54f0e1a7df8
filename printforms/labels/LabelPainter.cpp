/*
 * Draws labels and their bar codes with QPainter, for a whole paged run or for one label.
 * PaintLabels takes the sheet positions, turns the device's pages and moves the painter's origin
 * to each label; PaintLabel then draws the design's objects in list order, so later ones cover
 * earlier ones. All label content is laid out in design pixels, and one scale set in PaintLabels
 * maps it to the device. A bar code is checked against its type, encoded by zint into a vector
 * drawing and stretched into its rectangle. SetLabelPageLayout belongs before the painter begins,
 * as positions are measured from the corner of a page without margins.
 */
#include "LabelPainter.h"

#include "core/picture/ImgLib.h"
#include "core/picture/picture.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#include <zint.h>

namespace {

// Lets a unique_ptr free the symbol through zint's own function, which also frees the vector
// drawing attached to it, on every return path of PaintLabelBarcode.
struct ZintDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

QFont LabelFont(const TLabelFont &font)
{
    QFont result(font.Name.isEmpty() ? QStringLiteral("Arial") : font.Name);
    // Points at 96 pixels per inch: the painter draws in design pixels.
    result.setPixelSize(qMax(1, int(std::lround((font.Size > 0 ? font.Size : 10) * 96.0 / 72.0))));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

Qt::Alignment TextAlignment(TLabelAlignment alignment)
{
    switch (alignment) {
    case TLabelAlignment::Right:
        return Qt::AlignRight;
    case TLabelAlignment::Center:
        return Qt::AlignHCenter;
    // Left shares the final return, so a value outside the enumeration also aligns left.
    case TLabelAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

void PaintText(QPainter &painter, const QRectF &rect, const TLabelObject &object, const QString &text)
{
    // An opaque text fills its whole rectangle first, hiding what earlier objects drew there.
    if (!object.Transparent)
        painter.fillRect(rect, LabelColor(object.Color));
    painter.setFont(LabelFont(object.Font));
    painter.setPen(LabelColor(object.Font.Color));
    // The text starts at the top and wraps at words. Without the TextDontClip flag, lines that do
    // not fit are cut at the rectangle.
    painter.drawText(rect, int(TextAlignment(object.Alignment) | Qt::AlignTop | Qt::TextWordWrap), text);
}

void PaintImage(QPainter &painter, const QRectF &rect, const QImage &image, bool stretch, bool center)
{
    if (image.isNull()) {
        PaintPicturePlaceholder(painter, rect);
        return;
    }
    // Stretching fills the rectangle exactly and does not keep the picture's proportions.
    if (stretch) {
        painter.drawImage(rect, image);
        return;
    }
    // Unstretched, one image pixel takes one design pixel whatever resolution the file states: 192
    // pixels print 2 inches wide.
    QRectF target(rect.topLeft(), QSizeF(image.width(), image.height()));
    if (center)
        target.moveCenter(rect.center());
    painter.save();
    // The clip keeps a picture larger than its object off the neighbouring ones. Intersecting
    // respects a clip already set on the painter, and the restore below removes this one.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(target, image);
    painter.restore();
}

// The symbology of a code that fits its type. The EAN and UPC codes that carry
// their check digit take zint's "with check digit" symbologies: zint checks the
// digit, and an 8-digit code stays an EAN-8 (plain EANX pads it to an EAN-13).
int Symbology(TLabelBarcodeType type, const QString &code)
{
    switch (type) {
    case TLabelBarcodeType::UpcA:
        return code.size() == 12 ? BARCODE_UPCA_CHK : BARCODE_UPCA;
    case TLabelBarcodeType::UpcE:
        return code.size() == 8 ? BARCODE_UPCE_CHK : BARCODE_UPCE;
    case TLabelBarcodeType::Ean8:
        // EAN-8 and EAN-13 share zint's symbologies, which tell them apart by length. This relies
        // on FitsType having let through 7 or 8 digits here and 12 or 13 for EAN-13.
        return code.size() == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case TLabelBarcodeType::Ean13:
        return code.size() == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case TLabelBarcodeType::Interleaved2of5:
        return BARCODE_C25INTER;
    case TLabelBarcodeType::Codabar:
        return BARCODE_CODABAR;
    case TLabelBarcodeType::Code11:
        return BARCODE_CODE11;
    case TLabelBarcodeType::Code39:
        return BARCODE_CODE39;
    case TLabelBarcodeType::Code93:
        return BARCODE_CODE93;
    case TLabelBarcodeType::Code128:
        break;
    }
    return BARCODE_CODE128;
}

// The check character the design asks for, where the symbol type leaves it open.
int CheckOption(TLabelBarcodeType type, bool addCheck)
{
    switch (type) {
    case TLabelBarcodeType::Code11:
        // For Code 11 zint takes 1 as one check character and 2 as none, while 0 means two, so "no
        // check" cannot be 0 as in the types below.
        return addCheck ? 1 : 2;
    case TLabelBarcodeType::Interleaved2of5:
    case TLabelBarcodeType::Codabar:
    case TLabelBarcodeType::Code39:
        return addCheck ? 1 : 0;
    default:
        return 0;
    }
}

// True for an empty code as well, so callers pair it with a length test. The comparison is with
// ASCII digits, as QChar::isDigit would also accept the digits of other scripts.
bool AllDigits(const QString &code)
{
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether the type carries the code as it stands, so that a scanner reads back the
// code itself (and the check character the design asks for), never a changed one:
// - only ASCII: a Greek letter has no bar pattern (it would print as "?");
// - EAN-8 takes 7 digits (8 with its check digit), EAN-13 12 (13), UPC-A 11 (12),
//   UPC-E 7 (8) with the number system 0 or 1; digits only, as a "+" would add
//   an add-on symbol and a shorter code would be padded with zeros;
// - Interleaved 2 of 5 digits in pairs, the check digit counted: an odd count
//   would be padded with a leading zero;
// - Code 39 no small letters, which it would print as capitals.
// Whatever else a type cannot carry zint refuses when encoding.
bool FitsType(TLabelBarcodeType type, const QString &code, bool addCheck)
{
    if (std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() > 0x7F; }))
        return false;
    switch (type) {
    case TLabelBarcodeType::Ean8:
        return AllDigits(code) && (code.size() == 7 || code.size() == 8);
    case TLabelBarcodeType::Ean13:
        return AllDigits(code) && (code.size() == 12 || code.size() == 13);
    case TLabelBarcodeType::UpcA:
        return AllDigits(code) && (code.size() == 11 || code.size() == 12);
    case TLabelBarcodeType::UpcE:
        // The length test stands before code[0], so the first character is read only when there is
        // one.
        return AllDigits(code) && (code.size() == 7 || code.size() == 8) && (code[0] == u'0' || code[0] == u'1');
    case TLabelBarcodeType::Interleaved2of5:
        // Thirteen digits plus a check digit make 14 and fit; thirteen without one are refused.
        return (code.size() + (addCheck ? 1 : 0)) % 2 == 0;
    case TLabelBarcodeType::Code39:
        return std::none_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    default:
        return true;
    }
}

} // namespace

QColor LabelColor(int value)
{
    // A negative number is not split into channels but drawn black.
    if (value < 0)
        return QColor(Qt::black);
    // The lowest byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Drops the alpha channel. The result lies between 0 and 0xFFFFFF, so LabelColor reads it back
// without reaching its negative case.
int LabelColorValue(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void SetLabelPageLayout(QPagedPaintDevice &device, const TLabelPage &page)
{
    // At least 1 mm each way, so a design with empty sizes still yields a valid page.
    const QSizeF size(qMax(1.0, page.Width), qMax(1.0, page.Length));
    // ExactMatch stops Qt from replacing the size with a standard one close to it. The orientation
    // stays portrait even for a page wider than long, so width and length are used as given.
    device.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

int LabelPageCount(const TLabelRun &run)
{
    const int count = run.Blanks + int(run.Records.size());
    // Without any position the list below is empty and last() must not be called.
    if (count <= 0)
        return 0;
    // Positions come in page order, so the last one has the highest page number, counted from 0.
    // With 24 labels to a page, 3 blanks and 22 records make 25 positions; the last has index 24
    // and page 1, giving 2 pages.
    return LabelSheetPositions(run.Design.Page, run.Columns, count).last().Page + 1;
}

void PaintLabels(QPainter &painter, QPagedPaintDevice &device, const TLabelRun &run)
{
    const int blanks = qMax(0, run.Blanks);
    const QList<TLabelPosition> positions =
        LabelSheetPositions(run.Design.Page, run.Columns, blanks + int(run.Records.size()));
    TLabelPage page = run.Design.Page;
    // The run's column count replaces the design's, as LabelSheetPositions does too, so the label
    // width used for the frame agrees with the positions.
    page.Columns = qMax(1, run.Columns);
    const double width = LabelWidth(page) * LabelPixelsPerMm;
    const double height = page.LabelHeight * LabelPixelsPerMm;
    // Device pixels per design pixel.
    const double scale = painter.device()->logicalDpiX() / 96.0;
    int currentPage = 0;
    // Blanks take positions but draw nothing, so drawing starts at the first position after them.
    for (qsizetype index = blanks; index < positions.size(); ++index) {
        const TLabelPosition &position = positions[index];
        // The page turns just before the first label that needs it, so no empty page follows the
        // last label. The loop also passes several pages when the blanks fill more than one.
        while (currentPage < position.Page) {
            device.newPage();
            ++currentPage;
        }
        painter.save();
        // Scaling comes before translating, so the offsets below are in design pixels and not in
        // device pixels.
        painter.scale(scale, scale);
        painter.translate(position.Left * LabelPixelsPerMm, position.Top * LabelPixelsPerMm);
        // With 3 blanks, position 3 shows record 0.
        PaintLabel(painter, run.Design, &run.Records[index - blanks], width, height, page.Frame);
        painter.restore();
    }
}

void PaintLabel(QPainter &painter, const TLabelDesign &design, const TLabelRecord *record, double widthPixels,
                double heightPixels, bool frame)
{
    for (qsizetype i = 0; i < design.Objects.size(); ++i) {
        const TLabelObject &object = design.Objects[i];
        const QRectF rect(object.Left, object.Top, object.Width, object.Height);
        // Each object draws between its own save and restore, so its pen and font do not carry
        // over to the next.
        painter.save();
        switch (object.Kind) {
        case TLabelObjectKind::Label:
            PaintText(painter, rect, object, object.Text);
            break;
        case TLabelObjectKind::DbLabel:
            // The record is keyed by the object's index, so it must have been made from this same
            // design. A missing entry gives an empty text; without a record the binding itself
            // shows in angle brackets.
            PaintText(painter, rect, object,
                      record ? record->Texts.value(int(i)) : QLatin1Char('<') + object.Text + QLatin1Char('>'));
            break;
        case TLabelObjectKind::Barcode:
            // The twelve sample digits pass FitsType for both UPC-A and EAN-13.
            PaintLabelBarcode(painter, rect, object,
                              record ? record->Texts.value(int(i)) : QStringLiteral("123456789012"));
            break;
        case TLabelObjectKind::Photo: {
            QImage image;
            // Without a record the image stays null, and PaintImage marks the photo's place with
            // the placeholder.
            if (record) {
                const QByteArray bytes = record->Pictures.value(int(i));
                if (!bytes.isEmpty())
                    image = TPicture::FromBytes(PictureKindOfBytes(bytes), bytes).image();
                // An empty field prints nothing; an unreadable one the placeholder.
                if (bytes.isEmpty()) {
                    // The continue skips the restore at the end of the loop, so the painter's
                    // state is popped here.
                    painter.restore();
                    continue;
                }
            }
            PaintImage(painter, rect, image, object.Stretch, object.Center);
            break;
        }
        case TLabelObjectKind::Image:
            // Text holds a file name for this kind; a file that gives no picture comes back null
            // and shows the placeholder.
            PaintImage(painter, rect, LabelPictureFile(object.Text), object.Stretch, object.Center);
            break;
        }
        painter.restore();
    }
    // The frame comes last, so no object covers it.
    if (frame) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0, 0, widthPixels, heightPixels));
        painter.restore();
    }
}

bool PaintLabelBarcode(QPainter &painter, const QRectF &rect, const TLabelObject &object, const QString &code)
{
    // The background is filled before any check, so a refused code leaves a plain coloured
    // rectangle.
    painter.fillRect(rect, LabelColor(object.Color));
    if (code.isEmpty() || !FitsType(object.BarcodeType, code, object.AddCheckChar))
        return false;
    const std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return false;
    symbol->symbology = Symbology(object.BarcodeType, code);
    symbol->option_2 = CheckOption(object.BarcodeType, object.AddCheckChar);
    // These options are set before encoding because they change the drawing zint builds, including
    // its total height.
    symbol->show_hrt = object.ShowCode ? 1 : 0;
    symbol->guard_descent = object.TallGuardBars ? 5.0F : 0.0F;
    // FitsType let only ASCII through, so the conversion loses nothing.
    const QByteArray data = code.toLatin1();
    // Results below ZINT_ERROR are warnings and are accepted. The vector is built only after a
    // successful encoding, and the size tests keep the divisions below from dividing by zero.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0
        || symbol->vector->height <= 0)
        return false;
    const zint_vector &vector = *symbol->vector;
    // Width and height scale separately, so the symbol fills the rectangle: a drawing 200 units
    // wide in 100 pixels gives sx = 0.5.
    const double sx = rect.width() / vector.width;
    const double sy = rect.height() / vector.height;
    const QColor bars = LabelColor(object.BarColor);
    for (const zint_vector_rect *bar = vector.rectangles; bar; bar = bar->next) {
        // A rectangle of colour 8 is painted in the background colour, any other in the bar
        // colour.
        painter.fillRect(QRectF(rect.left() + bar->x * sx, rect.top() + bar->y * sy, bar->width * sx,
                                bar->height * sy),
                         bar->colour == 8 ? LabelColor(object.Color) : bars);
    }
    if (object.ShowCode) {
        QFont font = LabelFont(object.Font);
        painter.setPen(LabelColor(object.Font.Color));
        for (const zint_vector_string *text = vector.strings; text; text = text->next) {
            font.setPixelSize(qMax(1, int(std::lround(text->fsize * sy))));
            painter.setFont(font);
            const QString value = QString::fromUtf8(reinterpret_cast<const char *>(text->text), text->length);
            const double x = rect.left() + text->x * sx;
            const double baseline = rect.top() + text->y * sy;
            // The measured width wins when it is larger than zint's, so digits are not cut in a
            // narrow box.
            const double width = qMax<double>(text->width * sx, painter.fontMetrics().horizontalAdvance(value));
            // zint gives the baseline while the text is drawn from the top of its box, so the
            // ascent is subtracted. The box is centred on x unless halign makes x its left (1) or
            // right (2) edge.
            QRectF box(x - width / 2, baseline - painter.fontMetrics().ascent(), width,
                       painter.fontMetrics().height());
            int alignment = Qt::AlignHCenter;
            if (text->halign == 1) {
                box.moveLeft(x);
                alignment = Qt::AlignLeft;
            } else if (text->halign == 2) {
                box.moveRight(x);
                alignment = Qt::AlignRight;
            }
            painter.drawText(box, alignment | Qt::AlignTop, value);
        }
    }
    return true;
}

void PaintPicturePlaceholder(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.fillRect(rect, QColor(0xEE, 0xEE, 0xEE));
    painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    painter.setBrush(Qt::NoBrush);
    // One pixel less to the right and below keeps the outline inside the rectangle.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomLeft());
    painter.restore();
}

QImage LabelPictureFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Metafiles are turned away by suffix, in any letter case, before a reader is tried.
    if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf"))
        return {};
    QImageReader reader(fileName);
    return reader.read();
}
