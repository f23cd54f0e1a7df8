/*
 * Builds the fixed-width records as byte strings, with no file access and no state kept between
 * calls. Texts are converted to their code page first and then cut or padded by Fit, so widths
 * count bytes of the file. TriangleRecord lays its three record kinds over one set of columns and
 * fills those a kind does not use with zeros or blanks, so the order of its appends is the file
 * layout. OrderNumberOfCode serves both order records.
 */
#include "SmileRecords.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>

#include <cmath>

namespace {

// The Windows Greek bytes of a text.
QByteArray Ansi(const QString &text)
{
    return ConvertCodePage(text, CodePageNone);
}

// Cut to width, then padded with blanks on the right (left) or left (right): "%-w.ws" / "%w.ws".
QByteArray Fit(const QByteArray &bytes, int width, bool alignLeft)
{
    const QByteArray cut = bytes.left(width);
    return alignLeft ? cut.leftJustified(width, ' ') : cut.rightJustified(width, ' ');
}

QByteArray Left(const QString &text, int width)
{
    return Fit(Ansi(text), width, true);
}

// Only the alignment differs from Left: both keep the first bytes of a long text, so "1234567" in
// 5 gives "12345".
QByteArray Right(const QString &text, int width)
{
    return Fit(Ansi(text), width, false);
}

// "%w.wd": at least width digits with leading zeros.
QByteArray Digits(qint64 value, int width)
{
    // A number longer than the width is not cut, and a minus sign comes on top of the width: -5 in
    // 3 gives "-005".
    const QByteArray digits = QByteArray::number(value < 0 ? -value : value).rightJustified(width, '0');
    return value < 0 ? '-' + digits : digits;
}

QByteArray DateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray(8, ' ');
}

qint64 RoundHalfAway(double value)
{
    return qint64(RoundDecimals(0, value));
}

} // namespace

QByteArray TriangleAmount(double value, int width)
{
    QByteArray text = QByteArray::number(value, 'f', 3).rightJustified(width, ' ').left(width);
    const int comma = text.indexOf(',');
    if (comma >= 0)
        text[comma] = '.';
    return text.replace(' ', '0');
}

QString TriangleCounterText(const QString &counter)
{
    return counter.rightJustified(6, u'0');
}

QString TriangleCounterInComment(const QString &comment)
{
    // A ">" ahead of the first "<" means no counter: "> <12>" gives nothing, while "x <0 42>"
    // gives "042".
    const qsizetype open = comment.indexOf(u'<');
    const qsizetype close = comment.indexOf(u'>');
    if (open < 0 || close < 0 || open >= close)
        return {};
    QString inner = comment.mid(open + 1, close - open - 1);
    inner.remove(u' ');
    if (inner.isEmpty())
        return {};
    for (const QChar c : inner)
        if (c < u'0' || c > u'9')
            return {};
    return inner;
}

QString TriangleOrderNumber(const QString &relatedOrderCode)
{
    // Takes at most six characters after the prefix: "ABC1234" gives "001234", and an empty code
    // gives "000000".
    return relatedOrderCode.mid(3, 6).rightJustified(6, u'0');
}

int TriangleVatCode(double rate)
{
    static const struct { double rate; int code; } Codes[] = {{9, 3}, {19, 5}, {4.5, 1}, {0, 7}};
    for (const auto &entry : Codes)
        if (std::fabs(rate - entry.rate) <= 0.0001)
            return entry.code;
    return 0;
}

QByteArray TriangleRecord(const TTriangleRecord &r)
{
    const bool header = r.kind == TTriangleRecord::Header;
    const bool line = r.kind == TTriangleRecord::Line;
    QByteArray out;
    out.reserve(292);
    out += Digits(int(r.kind), 3) + "599599";
    out += Left(r.docType, 4);
    out += Left(r.supplierCode, 12);
    out += QByteArray(9, ' ');
    out += "000-";
    out += Left(TriangleCounterText(r.counter), 6);
    out += Fit(ConvertCodePage(r.docCode, CodePageDosGreek), 10, true);
    out += DateText(r.relatedOrderDate) + DateText(r.docDate) + DateText(r.insDate);
    out += TriangleAmount(r.net, 17) + TriangleAmount(r.vat, 17) + TriangleAmount(0, 17)
        + TriangleAmount(r.total, 17);
    out += "   ";
    // These columns hold the line count in a header, the order number in a line and zeros in a VAT
    // class record.
    out += header ? Digits(r.lineCount, 6) : line ? Right(r.orderNumber, 6) : Digits(0, 6);
    out += Digits(header ? r.vatClassCount : line ? r.orderLine : 0, 3);
    out += line ? Left(r.itemCode, 12) : QByteArray(12, ' ');
    out += TriangleAmount(0, 13) + TriangleAmount(line ? r.orderedQuantity : 0, 13)
        + TriangleAmount(r.kind == TTriangleRecord::VatClass ? 0 : r.quantity, 13);
    out += header ? QByteArray("00") : Digits(r.vatCode, 2);
    // The second and third characters of the feature: "A12" gives "12", and an empty feature gives
    // two blanks.
    out += line ? Right(r.feature.mid(1, 2), 2) : QByteArray("00");
    out += "000";
    out += TriangleAmount(0, 17) + TriangleAmount(header ? 0 : r.lineVat, 17);
    out += QByteArray(20, ' ');
    out += "0000000000" "0000000000";
    out += "\r\n";
    return out;
}

int OrderNumberOfCode(const QString &poDocum)
{
    bool ok = false;
    const int number = poDocum.mid(3).toInt(&ok);
    return ok ? number : 0;
}

QByteArray OrderHeaderRecord(const TSmileOrderHeader &h)
{
    QByteArray out = "02" + Ansi(h.store) + '0' + DateText(h.orderDate) + Digits(OrderNumberOfCode(h.orderCode), 6)
        + '0' + Right(h.supplierCode, 5) + DateText(h.dueDate) + DateText(h.dueDate);
    // A promotion lengthens the record by 20 digits: 14 zeros, then its number in 6.
    if (h.promotion > 0)
        out += Digits(0, 14) + Digits(h.promotion, 6);
    return out + "\r\n";
}

QByteArray OrderLineRecord(const TSmileOrderLine &l)
{
    // The pack size is written as a whole number of at least 1, but the division uses the
    // unrounded size: 0.4 is written as "001" and still divides as 0.4.
    const qint64 units = std::max<qint64>(1, RoundHalfAway(l.unitsPerPack));
    const double divisor = l.unitsPerPack > 0 ? l.unitsPerPack : 1;
    QByteArray out = "02" + Ansi(l.store) + '0' + DateText(l.orderDate) + Digits(OrderNumberOfCode(l.orderCode), 6);
    out += Right(l.itemCode, 7);
    out += Fit(ConvertCodePage(l.itemName, CodePageDosGreek), 40, true);
    out += Digits(qint64(std::trunc(l.vatRate * 100)), 4);
    out += Digits(RoundHalfAway(l.quantity * 1000), 9);
    // Adding 0.499 before rounding counts a started pack as a whole one: 13 units in packs of 12
    // give 1.083 + 0.499 = 1.582, so 2; 12 units give 1.499, so 1.
    out += Digits(RoundHalfAway(l.quantity / divisor + 0.499), 5);
    out += Digits(qint64(std::trunc(l.standardCost * 100)), 9);
    out += Digits(units, 3);
    out += Left(l.supplierItemCode, 15);
    return out + "\r\n";
}
