/*
 * Turns lines from several sources into rows of a voucher's barcode list. WorkbookColumnLines and
 * VoucherTerminalLines produce the lines, and ImportBarcodes cuts each one with BarcodeOfLine and
 * stores it through the dataset. CheckVoucherBarcode works on the row about to be posted, so its
 * exception reaches the import loop as a failed line and does not end the import.
 */
#include "BarcodeImport.h"

#include <documents/import/TerminalImport.h>
#include <pos/services/TRetailGiftVouchers.h>

#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/text/textparsers.h>
#include <core/workbook/Workbook.h>

#include <QCoreApplication>

#include <exception>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("GiftVoucherImport", text);
}

const QString BarcodeField = QStringLiteral("GVB_BARCODE");

} // namespace

QString BarcodeOfLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    QString field;
    qsizetype pos = 0;
    // With the blank as separator, a line such as "5201 3.00" gives 5201, so lines with a quantity
    // and bare barcodes can be read alike.
    NextCsvToken(pos, trimmed, field, QLatin1Char(' '));
    return field.trimmed();
}

void CheckVoucherBarcode(TDataSet &barcodes)
{
    const TField &field = barcodes.FieldByName(BarcodeField);
    const QString barcode = field.AsString().trimmed();
    if (barcode.isEmpty())
        throw DataSetError(Tr("Το barcode είναι κενό"));
    // A code the tills cannot take whole is never made; one stored before stays as it is.
    if (barcode.size() > TRetailGiftVouchers::CodeLength && field.OldValue().toString().trimmed() != barcode)
        throw DataSetError(Tr("Το barcode %1 έχει %2 χαρακτήρες: το ταμείο δέχεται κωδικούς ως %3 χαρακτήρες")
                               .arg(barcode)
                               .arg(barcode.size())
                               .arg(TRetailGiftVouchers::CodeLength));
    // Rows not fetched yet would be missed by the comparison below, so the whole list is loaded
    // first.
    barcodes.FetchAll();
    const int current = barcodes.ActiveRow();
    for (int row = 0; row < barcodes.FetchedCount(); ++row) {
        // The current row is left out, or it would count as its own duplicate. Both sides are
        // trimmed, so "A1 " and "A1" are the same barcode.
        if (row != current && barcodes.ValueAt(row, field).toString().trimmed() == barcode)
            throw DataSetError(Tr("Το barcode %1 υπάρχει ήδη").arg(barcode));
    }
}

QStringList ImportBarcodes(TDataSet &barcodes, const QStringList &lines)
{
    // Append would otherwise store the half-edited row.
    if (barcodes.State() == dsEdit || barcodes.State() == dsInsert)
        barcodes.Cancel();
    barcodes.Append();
    QStringList errors;
    for (const QString &line : lines) {
        try {
            // After a failed line its row is still open, so the next line's barcode simply
            // overwrites the refused one.
            barcodes.FieldByName(BarcodeField).SetAsString(BarcodeOfLine(line));
            barcodes.Append();
        } catch (const std::exception &) {
            errors.append(line + Tr(" - Μη αναμενόμενο σφάλμα"));
        }
    }
    // The row of a failed last line is cleared so that only an empty row stays open.
    if (barcodes.State() == dsInsert && barcodes.Modified()) {
        barcodes.Cancel();
        barcodes.Append();
    }
    return errors;
}

bool WorkbookColumnLines(const QString &fileName, QStringList &lines, QString &error)
{
    lines.clear();
    TWorkbook workbook;
    if (!workbook.Open(fileName)) {
        error = workbook.Error();
        return false;
    }
    // Rows are counted from 1: a first used row of 3 and a count of 5 give 7 as the last. An empty
    // sheet gives 0, hence no lines but still success.
    const int lastRow = workbook.UsedRowCount() > 0 ? workbook.FirstUsedRow() + workbook.UsedRowCount() - 1 : 0;
    for (int row = 1; row <= lastRow; ++row)
        lines.append(workbook.CellText(row, 1));
    return true;
}

QList<TTerminalOrder> OrdersOfKind(const QList<TTerminalOrder> &orders, int kind)
{
    QList<TTerminalOrder> ofKind;
    for (const TTerminalOrder &order : orders)
        if (order.Kind == kind)
            ofKind.append(order);
    return ofKind;
}

QStringList VoucherTerminalLines(const QList<TTerminalOrder> &ordersOfKind, const QString &chosen)
{
    QStringList numbers = chosen.split(u',', Qt::SkipEmptyParts);
    for (QString &number : numbers)
        number = number.trimmed();
    QStringList lines;
    for (qsizetype i = 0; i < ordersOfKind.size(); ++i) {
        // "1, 3" picks the first and third order. The result follows the order of the list, a
        // number named twice counts once, and one out of range matches nothing.
        if (!numbers.contains(QString::number(i + 1)))
            continue;
        for (const TTerminalOrderLine &line : ordersOfKind.at(i).Lines)
            if (!line.Barcode.trimmed().isEmpty())
                lines.append(TerminalLine(line, TTerminalLineFormat::Quantity));
    }
    return lines;
}

QString AllNumbers(int count)
{
    // A count of 3 gives "1,2,3", the form VoucherTerminalLines splits again; 0 gives an empty
    // text.
    QStringList numbers;
    for (int number = 1; number <= count; ++number)
        numbers.append(QString::number(number));
    return numbers.join(u',');
}

QString ExportFileProposal(const QString &description)
{
    QString name = description;
    // "A/B\C" becomes "ABC.txt".
    name.remove(u'/');
    name.remove(u'\\');
    return name + QStringLiteral(".txt");
}
