#pragma once

#include "LineImport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The delivery file of the retail chain: barcode records ("68 <code> <barcode>
// <type>") and fixed-column document lines, one or more documents by number.

// The lines of the file as they stand (a CR before the LF dropped), up to the
// first empty line.
QStringList SplitChainFile(const QString &text);

// A text of digits without its leading zeros; a text of zeros only unchanged.
QString StripLeadingZeros(const QString &text);

struct TChainBarcode
{
    QString Code;
    QString Barcode;
    QString Description;
    QString Vat;
};

struct TChainLine
{
    int LineNo = 0;      // from 1 among the document lines
    QString DateText;    // YYYYMMDD
    QDate Date;          // invalid when the text is not a date
    QString AccountCode;
    QString Number;      // the first 6 characters of the number
    QString Description;
    QString QuantityText;
    double Quantity = 0;
    QString Vat;
    QString ValueText;   // the line value taken by the import
    double Value = 0;
    QString CheckValueText; // the value whose sign the check tests
    double CheckValue = 0;
    QString ChainCode;   // leading zeros removed
};

struct TChainFile
{
    QList<TChainBarcode> Barcodes;
    QList<TChainLine> Lines;
};

// Splits the file's lines into barcode records and document lines, keeps the
// barcode records the settings accept (barcode beginning with "0", type "-1" or
// "0", or "2" with weighed items) and gives each barcode the description and VAT
// code of the last document line of its chain code.
TChainFile ReadChainFile(const QStringList &lines, bool weighedItems);

// The barcode of a chain item code; empty when none.
QString ChainBarcodeOfCode(const TChainFile &file, const QString &chainCode);

// What the user fixed for the whole file in the parameter dialog.
struct TChainChoice
{
    QString SupplierCode; // empty: each line's own
    int SupplierId = 0;
    QString SeriesCode;
};

// The file check: dates on or before the lock date, missing supplier or number,
// negative quantities and values. The errors (empty: the file may be imported)
// and the number of documents.
struct TChainCheck
{
    QStringList Errors;
    int Documents = 0;
};
TChainCheck CheckChainLines(const TChainFile &file, const TChainChoice &choice, const QDate &lockDate);

// The barcodes of the file against the database: unknown ones listed
// ("<barcode> <description> - Αγνωστο barcode"), and with ImportItems the
// items to create (codes reserved in memory). An abort text when a code could
// not be reserved.
struct TChainItems
{
    QStringList Errors;
    QList<TNewItemRow> NewItems;
    QString Abort;
};
TChainItems CollectChainItems(TChainFile &file, const TInsParam &params, const TChainChoice &choice, int stockUnit,
                              int glGroup, fb::Transaction &transaction);

// One document of the file, in file order, and its lines.
struct TChainDocument
{
    QDate Date;
    QString Number;
    QString AccountCode;
    QList<TChainLine> Lines;
};
// The documents from the first document line on, a new one at every change of
// number.
QList<TChainDocument> GroupChainDocuments(const TChainFile &file);

// Where the documents go: the document form unattended, or the headless writer.
class TChainDocumentTarget
{
public:
    virtual ~TChainDocumentTarget() = default;
    // A new document with its header values: the date, the series code (may be
    // empty), the number (may be empty), the account code (may be empty).
    virtual void StartDocument(const QDate &date, const QString &seriesCode, const QString &number,
                               const QString &accountCode) = 0;
    virtual TImportLineSink &LineSink() = 0;
    virtual bool HasLines() const = 0;
    // Saves the document; false with the reason.
    virtual bool SaveDocument(QString &message) = 0;
    // Tells the progress: document running of count.
    virtual void Progress(int running, int count) { Q_UNUSED(running) Q_UNUSED(count) }
};

struct TChainImportResult
{
    int Saved = 0;
    QStringList Errors;     // documents that could not be saved
    QStringList LeftOut;    // lines not entered: barcode unknown or line failed
};

// Enters and saves the documents one after the other; a line whose barcode the
// database lacks or whose entry fails is left out and listed.
TChainImportResult ImportChainDocuments(const TChainFile &file, const TChainChoice &choice,
                                        TChainDocumentTarget &target, fb::Transaction &transaction);
