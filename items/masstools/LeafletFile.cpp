/*
 * Writes a leaflet of offers as separated text and reads such lines back. LeafletFileText puts one
 * header line before the offer lines, using LeafletSeparator throughout; ReadLeafletHeader expects
 * that same separator, while ReadLeafletLine takes its own from the caller. Prices leave with a
 * decimal comma through PriceText and return through ImportedPrice, which accepts comma or point.
 */
#include "LeafletFile.h"

#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/textparsers.h>

#include <QDateTime>

namespace leafletfile {

// Moves pos past the field it returns, so callers must ask for fields in the order they stand in
// the line.
QString Field(const QString &line, qsizetype &pos, QChar separator)
{
    QString field;
    NextCsvToken(pos, line, field, separator);
    return field.trimmed();
}

QString PriceText(double price)
{
    // Four fixed decimals guarantee a point, which stops the zero stripping: 2.5 goes "2.5000",
    // "2.5", "2,5", while 100 goes "100.0000", "100.", "100" and keeps its own zeros.
    QString text = QString::number(price, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace leafletfile

QString LeafletFileName(const QString &code)
{
    return QStringLiteral("Προσφορές_") + code + QStringLiteral(".txt");
}

QByteArray LeafletFileText(const TLeafletHeader &header, const QList<TLeafletOffer> &offers)
{
    const QString separator(LeafletSeparator);
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    QString text = header.Code + separator + header.Description + separator + header.Start.toString(dateFormat)
                   + separator + header.End.toString(dateFormat) + QStringLiteral("\r\n");
    for (const TLeafletOffer &offer : offers)
        text += offer.Barcode + separator + leafletfile::PriceText(offer.Price) + separator
                + QString::number(offer.Points) + QStringLiteral("\r\n");
    return ConvertCodePage(text, CodePageNone);
}

TLeafletHeader ReadLeafletHeader(const QString &line)
{
    qsizetype pos = 0;
    const QString trimmed = line.trimmed();
    TLeafletHeader header;
    header.Code = leafletfile::Field(trimmed, pos, LeafletSeparator);
    header.Description = leafletfile::Field(trimmed, pos, LeafletSeparator);
    header.Start = ParseDateTimeText(leafletfile::Field(trimmed, pos, LeafletSeparator)).date();
    header.End = ParseDateTimeText(leafletfile::Field(trimmed, pos, LeafletSeparator)).date();
    return header;
}

double ImportedPrice(const QString &text)
{
    const QString normal = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.'));
    if (!IsNumericTextWithSeparator(normal, true, QLatin1Char('.')))
        return 0;
    return normal.toDouble();
}

TLeafletOffer ReadLeafletLine(const QString &line, QChar separator)
{
    qsizetype pos = 0;
    const QString trimmed = line.trimmed();
    TLeafletOffer offer;
    offer.Barcode = leafletfile::Field(trimmed, pos, separator);
    offer.Price = ImportedPrice(leafletfile::Field(trimmed, pos, separator));
    const QString points = leafletfile::Field(trimmed, pos, separator);
    // Points that are not numeric count as 0, and toInt also gives 0 for a number too large for an
    // int.
    offer.Points = IsNumericText(points, false) ? points.toInt() : 0;
    return offer;
}
