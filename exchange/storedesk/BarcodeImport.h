#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
struct TTerminalOrder;

// The gift-voucher coupons' barcode import, shared by every import entry, and
// the line sources it is fed from. No widget: the window asks and shows.

// The barcode of an import line: its first field up to a blank (leading blanks
// skipped, quotes honoured) of the trimmed line.
QString BarcodeOfLine(const QString &line);

// Refuses (DataSetError) the current row of a voucher's barcode list when its
// GVB_BARCODE is empty, longer than a till takes (a new or changed one), or another
// row of the list has the same barcode; the
// list's BeforePost, so that a failed row stays open as the database would
// leave it.
void CheckVoucherBarcode(TDataSet &barcodes);

// Imports the lines into the barcode list: a pending edit is cancelled and a
// row appended; each line's barcode goes into the open row and the next row is
// appended, which stores the filled one. A line whose row cannot be stored
// gives an error text (the line and " - Μη αναμενόμενο σφάλμα"). After the last
// line a new empty row stays open. Returns the error texts in line order.
QStringList ImportBarcodes(TDataSet &barcodes, const QStringList &lines);

// The text of column 1 of the first sheet of a workbook (.xlsx or .xls) for the
// rows from 1 to the last used row, an empty cell an empty line. False with
// error when the file cannot be read.
bool WorkbookColumnLines(const QString &fileName, QStringList &lines, QString &error);

// The orders of a kind, in file order: their running numbers are their
// positions from 1.
QList<TTerminalOrder> OrdersOfKind(const QList<TTerminalOrder> &orders, int kind);

// The import lines "%-15s %8.2f" (barcode, quantity cut to hundredths) of the
// orders whose running numbers the comma list names; lines without barcode are
// left out.
QStringList VoucherTerminalLines(const QList<TTerminalOrder> &ordersOfKind, const QString &chosen);

// The running numbers 1 to count joined by ",": every order ticked.
QString AllNumbers(int count);

// The file name an export proposes for a voucher: its description with ".txt",
// without path separators, so that it never names another folder.
QString ExportFileProposal(const QString &description);
