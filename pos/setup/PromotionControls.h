#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QWidget;
struct TTerminalOrderLine;
class TDataSet;
class TDBGrid;
class TDataSource;

namespace fb {
class Transaction;
}

// What the promotion editors share: greyed rules and the barcode lists'
// text-file import and export.

// Draws in grey the rows of the grid over rules whose date fields do not include
// the working date.
void GreyRulesNotValidToday(TDBGrid &grid, TDataSet &rules, const QString &firstField, const QString &lastField);

// True when GETPRICE(barcode, 1, 0) knows the barcode.
bool IsKnownBarcode(fb::Transaction &transaction, const QString &barcode);

// Imports the lines of a barcode list: add(line, barcode) appends the row of a
// known barcode; an unknown barcode and a failure (an exception of add) become
// lines of the error list, which is offered afterwards ("Εισαγωγή κινήσεων
// παραστατικού - Κατάσταση λαθών"). Returns the number of rows added.
int ImportBarcodeLines(fb::Transaction &transaction, const QStringList &lines,
                       const std::function<void(const QString &line, const QString &barcode)> &add, QWidget *parent);

// Writes the barcode of every row of list (field), one per line, from the first
// row, keeping the list's position; a write error is told with "Σφάλμα κατά την
// εγγραφή του αρχείου". False when the file was not written whole.
bool ExportBarcodeList(TDataSet &list, const QString &field, const QString &fileName);

// The save dialog of an export, proposing a file name; empty when cancelled.
QString ChooseExportFile(QWidget *parent, const QString &proposed);

// Reads the text file the import dialog chose; empty lines when it was cancelled
// or could not be read (told).
bool ReadBarcodeFile(const QString &fileName, QStringList &lines);

// The import lines of a hand-held terminal's documents: the record type is asked,
// the order file received and its documents of that type offered; format gives
// the line of a document line (empty: skipped). False, after the message, when
// the transfer is not available or failed; false and silent when cancelled.
bool TerminalDocumentLines(QWidget *parent,
                           const std::function<QString(const TTerminalOrderLine &line, int recordType)> &format,
                           QStringList &lines);
// The lines of one store-terminal document of type 6 (barcode, a blank, a number).
bool StoreDocumentLines(QWidget *parent, QStringList &lines);

// A pop-up menu on the grid offering the entries with their actions.
void GridMenu(TDBGrid &grid, QWidget &owner, const QList<std::pair<QString, std::function<void()>>> &entries);
// The read-only summary "Τύπος / Λογική": italic, wrapped, two lines high.
void SummaryLabel(QLabel &label);
// Two date edits over first and last with "έως" between them.
QHBoxLayout *DateRangeRow(TDataSource &source, const QString &first, const QString &last, QWidget *parent);

// A data-aware control of type Control over field, named after it.
template <typename Control> Control *BoundControl(TDataSource &source, const QString &field, QWidget *parent)
{
    auto *control = new Control(parent);
    control->setObjectName(field);
    control->SetDataSource(&source);
    control->SetDataField(field);
    return control;
}
