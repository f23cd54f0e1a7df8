/*
 * Turns the rows of a promotions workbook into label lines, and such a line back into a label with
 * its computed texts. ReadWorkbookLines opens the book and runs ReadSheetLines over the chosen
 * sheets, which share one carried size and one list of refusals. ParseLine splits a line at the
 * same separator, so the field order written by the one must stay the order read by the other.
 * HasRecentSale stands apart from this path and asks the database.
 */
#include "OkPromotionLabels.h"
#include "OkLabelLists.h"

#include <core/workbook/PartnerWorkbook.h>
#include <partners/ordering/PartnerFileFields.h>

#include <core/data/displayformat.h>
#include <core/numbers/NumberText.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace OkPromotionLabels {

namespace {

// A price cell: "0" when empty, else its number written back with the program's
// decimal separator; a cell that is no price throws ERefusedField naming the sheet
// and column.
QString PriceCellText(const TWorkbookFile &book, int sheet, int row, int column)
{
    TPartnerNumberRule rule;
    rule.EmptyIsZero = true;
    const QString field = QCoreApplication::translate("TOKPrintDrawLabelsForm", "φύλλο %1, στήλη %2").arg(sheet).arg(column);
    return FloatToStr(RequirePartnerNumber(book.Text(row, column), rule, field));
}

double LinePrice(const QString &text)
{
    const QString normalized = NormalizeDecimalSeparator(text.trimmed());
    return IsNumericText(normalized, true) ? TextToFloat(normalized) : 0;
}

} // namespace

QStringList ReadSheetLines(TWorkbookFile &book, int sheet, const QString &wanted, QString &size,
                           const QString &fileName, QStringList &refused)
{
    book.SelectSheet(sheet);
    const int rows = book.UsedRowCount();
    QStringList lines;
    for (int row = 1; row <= rows; ++row) {
        const QString rowSize = book.Text(row, 9).trimmed();
        if (!rowSize.isEmpty())
            size = rowSize;
        // Tested after the carry, so a row of another size still sets the size of the blank rows
        // beneath it. With the sizes "Coop", "", "Μικρό", "" and "Coop" wanted, rows 1 and 2 are
        // taken and rows 3 and 4 are not.
        if (size != wanted)
            continue;
        QStringList fields;
        // Column 5 goes before column 4 so that four texts precede the four prices: ParseLine
        // finds column 5 in f[3] and column 4 in f[4].
        for (const int column : {1, 2, 3, 5})
            fields << book.Text(row, column);
        try {
            // The first refused price ends the row, so a row is named in refused at most once even
            // if several of its prices are bad.
            for (const int column : {4, 6, 7, 8})
                fields << PriceCellText(book, sheet, row, column);
        } catch (const ERefusedField &error) {
            refused << RefusedLineText(QFileInfo(fileName).fileName(), row, error.Field, error.Refusal);
            continue;
        }
        lines << fields.join(LineSeparator);
    }
    return lines;
}

QStringList ReadWorkbookLines(const QString &fileName, bool instore, bool leaflet, const QString &wanted,
                              QStringList &refused)
{
    if (!instore && !leaflet)
        return {};
    TWorkbookFile book(fileName);
    // Sheet 2 starts with the last size of sheet 1 when both are read, and with an empty size when
    // it is read alone.
    QString size;
    QStringList lines;
    if (instore)
        lines << ReadSheetLines(book, 1, wanted, size, fileName, refused);
    if (leaflet)
        lines << ReadSheetLines(book, 2, wanted, size, fileName, refused);
    return lines;
}

TLabel ParseLine(const QString &line)
{
    const QString text = line.trimmed();
    QString f[8];
    qsizetype pos = 0;
    for (QString &field : f)
        NextCsvToken(pos, text, field, LineSeparator);
    TLabel label;
    label.Code = f[0];
    label.Desc = f[1];
    label.StockUnit = f[2];
    label.OfferText = f[3];
    label.Price1 = LinePrice(f[4]);
    label.Price2 = LinePrice(f[5]);
    label.Price3 = LinePrice(f[6]);
    label.Price4 = LinePrice(f[7]);
    label.Text1 = FromPriceText(label.Price1);
    label.Text3 = OriginalUnitPriceText(label.StockUnit, label.Price3);
    return label;
}

QString FromPriceText(double price1)
{
    if (price1 <= 0)
        return {};
    return QStringLiteral("Από ") + FormatFloat(QStringLiteral("0.00"), price1) + QStringLiteral("€");
}

QString OriginalUnitPriceText(const QString &stockUnit, double price3)
{
    if (price3 <= 0)
        return {};
    return QStringLiteral("Αρχ.Τιμή/") + stockUnit + QStringLiteral(" ") + FormatFloat(QStringLiteral("0.00"), price3)
           + QStringLiteral("€");
}

bool HasRecentSale(fb::Transaction &transaction, const QString &supCode)
{
    return OkLabelLists::CheckRecentSale(transaction, supCode, 180).Sold;
}

} // namespace OkPromotionLabels
