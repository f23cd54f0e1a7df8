/*
 * Turns a workbook of offers into text lines whose fields are joined by LeafletSeparator.
 * ReadLeafletLayout loads the cell positions from the database, and ReadLeafletWorkbook walks one
 * sheet by them: first the header cells, then the rows from StartRow to the last used one. A
 * header cell that fails is noted and reading goes on, but a failing row empties the lines. No
 * state is kept between calls; such problems travel back in the result.
 */
#include "LeafletWorkbook.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <items/masstools/LeafletFile.h>
#include <core/workbook/PartnerWorkbook.h>

#include <QCoreApplication>

#include <stdexcept>

namespace leafletworkbook {

// A price or points cell: "0" when empty, "." made ",".
QString NumberCell(const TWorkbookFile &book, int row, int column)
{
    QString text = book.Text(row, column).trimmed();
    // The trim comes first, so a cell of blanks also gives "0"; "12.50" becomes "12,50".
    if (text.isEmpty())
        return QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

int Int(const fb::Query &query, const char *name)
{
    const QVariant value = query.value(QLatin1String(name));
    // NULL becomes 0, which ReadLeafletWorkbook takes as "column not present" for barcode, price
    // and points.
    return value.isNull() ? 0 : value.toInt();
}

} // namespace leafletworkbook

std::optional<TLeafletLayout> ReadLeafletLayout(fb::Transaction &transaction, int layoutId)
{
    using leafletworkbook::Int;
    const auto query = fb::SelectRows(transaction, QStringLiteral("SELECT * FROM PROSPECTUSEXCEL PE WHERE PE.PE_ID=:ID"),
                                      {{QStringLiteral("ID"), layoutId}});
    if (!query->next())
        return std::nullopt;
    TLeafletLayout layout;
    layout.FileName = query->value(QStringLiteral("PE_FILENAME")).toString().trimmed();
    // Sheets and rows count from 1, so NULL, 0 or a negative number is raised to 1.
    layout.Sheet = qMax(1, Int(*query, "PE_SHEET"));
    layout.StartRow = qMax(1, Int(*query, "PE_STARTROW"));
    layout.Barcode = Int(*query, "PE_BARCODE");
    layout.Price = Int(*query, "PE_PRICE");
    layout.Points = Int(*query, "PE_POINTS");
    // In these pairs the _X column holds the row and the _Y column the column.
    layout.CodeRow = Int(*query, "PE_PRCODE_X");
    layout.CodeColumn = Int(*query, "PE_PRCODE_Y");
    layout.TitleRow = Int(*query, "PE_TITLE_X");
    layout.TitleColumn = Int(*query, "PE_TITLE_Y");
    layout.Date1Row = Int(*query, "PE_DATE1_X");
    layout.Date1Column = Int(*query, "PE_DATE1_Y");
    layout.Date2Row = Int(*query, "PE_DATE2_X");
    layout.Date2Column = Int(*query, "PE_DATE2_Y");
    // Anything but "T", NULL included, switches the flag off, although its default is true.
    layout.CommonPrice = query->value(QStringLiteral("PE_COMMONPRICE")).toString() == QLatin1String("T");
    return layout;
}

TLeafletWorkbookLines ReadLeafletWorkbook(const QString &fileName, const TLeafletLayout &layout)
{
    using leafletworkbook::NumberCell;
    TLeafletWorkbookLines result;
    TWorkbookFile book(fileName);
    book.SelectSheet(layout.Sheet);
    const QString separator(LeafletSeparator);
    if (!layout.Fixed && layout.TitleRow > 0) {
        const auto cell = [&](int row, int column, const char *error) {
            try {
                // A position below 1 is thrown so that it ends in the same handler as a failed
                // read: one message and an empty text.
                if (row < 1 || column < 1)
                    throw std::out_of_range("cell");
                return book.Text(row, column).trimmed();
            } catch (const std::exception &) {
                result.HeaderErrors.append(QCoreApplication::translate("MassForms", error));
                return QString();
            }
        };
        const QString code = cell(layout.CodeRow, layout.CodeColumn, QT_TRANSLATE_NOOP("MassForms", "Σφάλμα στην ανάγνωση του κωδικού"));
        const QString title = cell(layout.TitleRow, layout.TitleColumn, QT_TRANSLATE_NOOP("MassForms", "Σφάλμα στην ανάγνωση του τίτλου"));
        const QString date1 = cell(layout.Date1Row, layout.Date1Column,
                                   QT_TRANSLATE_NOOP("MassForms", "Σφάλμα στην ανάγνωση της ημερομηνίας έναρξης "));
        const QString date2 = cell(layout.Date2Row, layout.Date2Column,
                                   QT_TRANSLATE_NOOP("MassForms", "Σφάλμα στην ανάγνωση της ημερομηνίας λήξης "));
        // The dates alone decide: with an empty code or title the header line is still written,
        // with that field blank.
        if (!date1.isEmpty() && !date2.isEmpty()) {
            result.Lines.append(code + separator + title + separator + date1 + separator + date2);
            result.HasHeader = true;
        }
    }
    const int last = book.UsedRowCount();
    for (int row = layout.StartRow; row <= last; ++row) {
        try {
            // With no barcode column the text stays empty, so a layout that is not Fixed skips the
            // row.
            const QString barcode = layout.Barcode > 0 ? book.Text(row, layout.Barcode).trimmed() : QString();
            if (barcode.isEmpty() && !layout.Fixed)
                continue;
            const QString price = layout.Price > 0 ? NumberCell(book, row, layout.Price) : QStringLiteral("0");
            const QString points = layout.Points > 0 ? NumberCell(book, row, layout.Points) : QStringLiteral("0");
            result.Lines.append(barcode + separator + price + separator + points);
        } catch (const std::exception &) {
            // Lines gathered so far are dropped, header included, so a caller gets the whole sheet
            // or nothing; HeaderErrors stay.
            result.Lines.clear();
            result.HasHeader = false;
            result.Error = QCoreApplication::translate("MassForms", "Σφάλμα στην ανάγνωση γραμμής ") + QString::number(row);
            return result;
        }
    }
    return result;
}
