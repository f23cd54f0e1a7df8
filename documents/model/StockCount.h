#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fb {
class Transaction;
}
class TTotalRows;

// Stock counts: the opening count of a fiscal year (ITEMPTOTAL rows of type 0 in
// the year's opening period, one per variant and warehouse) and the book stock a
// physical inventory line is compared with.

// A barcode resolved to its current price row.
struct TCountedBarcode
{
    int IpId = 0;
    int ItId = 0;
    QString Barcode;
    QString ItCode;
    QString ItDesc;
};

// The barcode's current row (the price row in force, else the regular one); false
// when the barcode is no current barcode.
bool ResolveCountBarcode(fb::Transaction &transaction, const QString &barcode, TCountedBarcode &found);

// The quantity and value already in an opening row.
struct TStockFigures
{
    double Quant = 0;
    double Value = 0;
};

TStockFigures ReadStockOpening(fb::Transaction &transaction, int ipId, int whId, int fpId);

// Adds quantity and value to the opening row of the variant and warehouse, or
// inserts it: counted quantities and values always add to what is counted.
void AddStockOpening(TTotalRows &rows, int fpId, int whId, const TCountedBarcode &item, double quant, double value);

// The value proposed for quant pieces added to a row holding present: valued at
// the row's average; 0 when the row has no quantity.
double ProposedCountValue(const TStockFigures &present, double quant);

// One line of a count file or terminal: "barcode quantity price" separated by
// blanks; a number that does not read is 0. False for a line without barcode.
struct TStockCountLine
{
    QString Barcode;
    double Quant = 0;
    double Price = 0;
};

bool ParseStockCountLine(const QString &text, TStockCountLine &line);

// The value an imported line adds so that the row ends with its whole quantity
// valued at the imported price: on a row with quantity, (present + quant) x price
// less the present value (the present value stays when the price is 0); on a new
// row quant x price.
double ImportedCountValue(const TStockFigures &present, double quant, double price);

// The entry rows of an imported file and the text lines that failed, each with its
// reason ("Άγνωστο barcode" or "Μη αναμενόμενο σφάλμα").
struct TStockCountEntry
{
    QString Line; // the text line as read
    TCountedBarcode Item;
    TStockFigures Present;
    double Quant = 0;
    double Value = 0;
};

struct TStockCountError
{
    QString Line;    // the text line as read
    QString Barcode;
    double Quant = 0;
    QString Comment;
};

struct TStockCountImport
{
    QList<TStockCountEntry> Entries;
    QList<TStockCountError> Errors;
};

TStockCountImport ReadStockCountLines(fb::Transaction &transaction, int whId, int fpId, const QStringList &textLines);

// The error file's text: the heading and the failed lines, each ended by "\r\n".
QString StockCountErrorText(const QList<TStockCountError> &errors);

// The number of warehouses: more than one, and the count asks which one it counts.
int WarehouseCount(fb::Transaction &transaction);

// The bulk actions on one warehouse's opening count of a year, each on the
// caller's transaction, which the caller commits or rolls back as one unit.
void DeleteStockOpening(fb::Transaction &transaction, int fpId, int whId);
void ZeroStockOpeningValues(fb::Transaction &transaction, int fpId, int whId);
// Zeroes the values, then values every opening row of the warehouse in the year at
// its item's cost by costMode in the latest earlier year that gives one other than
// 0 (up to three years back); returns the rows valued.
int ValueStockOpening(fb::Transaction &transaction, int fyId, int fpId, int whId, int costMode);

// Book stock of a physical inventory line in the warehouse: of the barcode
// (byBarcode) or of the whole item. Current: the remainder of the fiscal year;
// at a date: the movements from the first day of the year up to the date.
double CurrentBookStock(fb::Transaction &transaction, bool byBarcode, const QString &barcode, int itId, int fyId,
                        int whId);
double BookStockAtDate(fb::Transaction &transaction, bool byBarcode, const QString &barcode, int itId,
                       const QDate &firstDay, const QDate &date, int whId);

// "Προηγ. Υπόλοιπο Απ.: " and the book stock as text, the comment of a count line.
QString BookStockComment(double stock);

// A physical inventory line: the movement that brings the book stock to the counted
// quantity, its value at the unit cost, and the comment that keeps the book stock.
struct TCountMovement
{
    double Quant = 0; // IS_QUANT = counted - book stock
    double Value = 0; // IS_NETVALUE and IS_VALUE = movement x cost
    QString Comment;  // IS_COMMENT
};

TCountMovement CountMovement(double counted, double bookStock, double cost);
