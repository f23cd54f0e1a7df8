/*
 * Turns the text lines of supplier price lists and offers into structs, and formats price rows
 * back into fixed-width lines. Both readers trim the line, cut it with NextCsvToken into a fixed
 * number of fields, test the barcode and only then read the amounts. A line without a barcode is
 * therefore passed over, while a bad amount leaves the reader as the ERefusedField of
 * RequirePartnerNumber. Nothing is kept between calls.
 */
#include "SupplierLines.h"

#include <partners/ordering/PartnerFileFields.h>

#include <core/numbers/NumberText.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

QChar SupplierSeparator(int code, const QString &other)
{
    switch (code) {
    case 1: return QLatin1Char('\t');
    case 2: return QLatin1Char(';');
    case 3: return QLatin1Char(',');
    // front() needs a non-empty string, so the empty case is answered first.
    case 4: return other.isEmpty() ? QLatin1Char(' ') : other.front();
    default: return QLatin1Char(' ');
    }
}

double SupplierAmount(const QString &text)
{
    QString normal = text;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    // Both marks are "." by now, so "1,20" reads as 1.2 while "1.234,50" has become "1.234.50" and
    // gives 0.
    if (!IsNumericTextWithSeparator(normal, true, QLatin1Char('.')))
        return 0;
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok ? value : 0;
}

std::optional<TPriceListLine> ReadPriceListLine(const QString &line, QChar separator)
{
    const QString text = line.trimmed();
    qsizetype pos = 0;
    QString fields[5];
    for (QString &field : fields)
        NextCsvToken(pos, text, field, separator);
    const QString barcode = fields[0].trimmed();
    // Tested before the amounts, so a line with such a barcode gives nothing even when its prices
    // are missing too.
    if (barcode.isEmpty() || barcode.size() >= 25)
        return std::nullopt;
    // The amounts' columns are NUMERIC(16,4).
    TPartnerNumberRule price;
    // 16 digits less 4 decimals leave 12 before the mark.
    price.IntegerDigits = 12;
    TPartnerNumberRule discount = price;
    discount.EmptyIsZero = true;
    const auto tr = [](const char *text) { return QCoreApplication::translate("TPriceListForm", text); };
    // Braces evaluate from left to right: of several bad amounts the leftmost is named.
    return TPriceListLine { barcode, RequirePartnerNumber(fields[1], price, tr("2 (τιμή αγοράς)")),
        RequirePartnerNumber(fields[2], price, tr("3 (τιμή πώλησης)")),
        RequirePartnerNumber(fields[3], discount, tr("4 (έκπτωση %)")),
        RequirePartnerNumber(fields[4], discount, tr("5 (έκπτωση αξιακή)")) };
}

namespace SupplierLinesText {

QString Amount(double value, int decimals)
{
    return QString::asprintf("%8.*f", decimals, value).replace(QLatin1Char('.'), QLatin1Char(','));
}

QDate OfferDate(QString text, const QDate &today)
{
    text.replace(QLatin1Char('.'), QLatin1Char('/'));
    text.replace(QLatin1Char('-'), QLatin1Char('/'));
    for (const QString &format : {QStringLiteral("d/M/yyyy"), QStringLiteral("d/M/yy")}) {
        QDate date = QDate::fromString(text, format);
        if (date.isValid()) {
            // Qt reads "yy" as 19yy: 17 gives 1917 and becomes 2017, while 60 stays 1960. "yyyy"
            // also ends in "yy" and has to be ruled out.
            if (format.endsWith(u"yy") && !format.endsWith(u"yyyy") && date.year() < 1950)
                date = date.addYears(100);
            return date;
        }
    }
    return today;
}

} // namespace SupplierLinesText

QString PriceListExportLine(const QString &barcode, double buyPrice, double salePrice, double discP, double discV)
{
    using SupplierLinesText::Amount;
    // left cuts and leftJustified pads, so the amounts start at the same column for every barcode.
    return barcode.left(25).leftJustified(25, QLatin1Char(' ')) + u' ' + Amount(buyPrice, 3) + u' '
        + Amount(salePrice, 3) + u' ' + Amount(discP, 3) + u' ' + Amount(discV, 3);
}

TOfferLine ReadOfferLine(const QString &line, const QDate &today)
{
    const QString text = line.trimmed();
    qsizetype pos = 0;
    QString fields[6];
    for (QString &field : fields)
        NextCsvToken(pos, text, field, QLatin1Char(' '));
    const QString barcode = fields[0].trimmed();
    if (barcode.isEmpty())
        return {};
    // The discount columns are NUMERIC(16,9); a discount may be left empty.
    TPartnerNumberRule discount;
    discount.EmptyIsZero = true;
    // 16 digits less 9 decimals leave 7 before the mark.
    discount.IntegerDigits = 7;
    const auto tr = [](const char *text) { return QCoreApplication::translate("TDiscountForm", text); };
    return TOfferLine{barcode,
                      SupplierLinesText::OfferDate(fields[1].trimmed(), today),
                      SupplierLinesText::OfferDate(fields[2].trimmed(), today),
                      RequirePartnerNumber(fields[3], discount, tr("4 (έκπτωση %)")),
                      RequirePartnerNumber(fields[4], discount, tr("5 (έκπτωση αξιακή)")),
                      fields[5].trimmed()};
}
