#pragma once

#include "ImportSettings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace fb {
class Transaction;
}

// The fields of one import line (fields 7 to 10 only in the extended format).
struct TImportLineFields
{
    QString Code;      // 1: barcode, item code or supplier code
    QString Quantity;  // 2
    QString Price;     // 3
    QString Discount;  // 4: discount percent or line value
    QString Comment;   // 5
    QString SuggPrice; // 6
    QString Description; // 7
    QString Vat;       // 8
    QString ItemType;  // 9
    QString SupCode;   // 10
};

// Reads the fields of a trimmed line one after the other with the common
// delimited-field reader; missing trailing fields are empty. The number fields
// (2, 3, 4, 6) have every "," and "." made the decimal separator.
TImportLineFields ReadImportLine(const QString &line, QChar separator, bool extended);

// A number field read for a line: a plain number (digits, one decimal separator)
// gives its value, anything else 0.
double ImportNumberOrZero(const QString &text);
// The quantity of a line; nothing when the text is not a number.
std::optional<double> ImportQuantity(const QString &text);

// One item to be created, as the unknown-items list holds it.
struct TNewItemRow
{
    QString Code;
    // The pattern the code was numbered from ("P*"); empty for a code given whole.
    QString CodePattern;
    QString Barcode;
    QString Description;
    int VatId = 0;
    int DpNo = 0;
    QString SupCode;
    int ItemType = 0;
    double Price = 0;
    double Discount = 0;
    double SuggPrice = 0;
    QString Comment;
    double Quantity = 0;
    // Left empty (no value) by the line imports; filled by the retail-chain import.
    int AccId = 0;
    QString CommonPrice;
    int StockUnit = 0;
    int GlGroup = 0;
};

// The lines of the document being entered, as the import fills them. The
// document form answers it over its line list; the import never saves.
class TImportLineSink
{
public:
    virtual ~TImportLineSink() = default;
    // The barcode typed into the line being added (the form's item look-up,
    // without its messages); true when the line holds an item afterwards.
    virtual bool EnterBarcode(const QString &barcode) = 0;
    virtual double Quantity() const = 0;
    virtual void SetQuantity(double quantity) = 0;
    virtual void SetPrice(double price) = 0;
    virtual void SetSuggestedPrice(double price) = 0;
    // The discount percent, kept as typed (not derived back from the value).
    virtual void SetDiscount(double percent) = 0;
    virtual double LineValue() const = 0;
    virtual void SetLineValue(double value) = 0;
    virtual void SetComment(const QString &comment) = 0;
    virtual QString RefDoc() const = 0;
    virtual void SetRefDoc(const QString &refDoc) = 0;
    // Posts the line and appends a new empty one.
    virtual void PostLine() = 0;
    // Drops the line under way (a line that failed).
    virtual void CancelLine() = 0;
    // Makes the line holding this barcode the one being edited; false (and a new
    // line under way) when no line holds it.
    virtual bool EditLineOf(const QString &barcode) = 0;
};

// Codes of new items reserved for one run, in memory: each reservation of a
// pattern gets the next free code that neither the database nor an earlier
// reservation of the run holds. Nothing is written to the database.
class TItemCodeReserver
{
public:
    explicit TItemCodeReserver(fb::Transaction &transaction);
    // The next free code of the pattern (prefix followed by "*"); throws when it
    // cannot be read.
    QString Reserve(const QString &pattern);

private:
    fb::Transaction &m_transaction;
    QSet<QString> m_reserved;
};

// The code of a new item: the key itself when field 1 is an item or supplier
// code (CheckField 2 or 3), else by the code composition: 1 prefix + key, 2 prefix +
// supplier code, 0 the next free code of the prefix. Nothing when no code could
// be reserved.
std::optional<QString> NewItemCode(const TInsParam &params, const QString &key, const QString &supCode,
                                   TItemCodeReserver &reserver);
// The pattern NewItemCode numbers a code from (prefix and "*"), empty when it
// gives the code whole.
QString NumberedCodePattern(const TInsParam &params);

// The code with its trailing number increased by 1, keeping its zero padding
// ("P09" gives "P10"); a code without a trailing number gets "1".
QString IncrementedCode(const QString &code);

struct TLineImportResult
{
    // Lines not taken: "<line> - Μη αναμενόμενο σφάλμα", "<code>  <quantity> - Άγνωστο barcode"
    // ("<line> - Άγνωστο barcode" with WholeLineErrors).
    QStringList Errors;
    // Unknown items of the extended format, to be created before their lines.
    QList<TNewItemRow> NewItems;
    // The run ended early (a new code could not be reserved): the warning to show.
    QString Abort;
    int LinesAdded = 0;
};

// Enters the lines into the sink as a user would type them (the engine of every
// line import but the merge). Known items become lines; unknown ones are listed
// as errors (plain format) or collected for creation (extended format). Look-ups
// run on the transaction; nothing is written to the database.
TLineImportResult ImportDocumentLines(const QStringList &lines, const TInsParam &params, TImportLineSink &sink,
                                      fb::Transaction &transaction);

// After the unknown items were created: one line per collected row, in order.
// Stops at the first row whose item the look-up cannot find (the lines not yet
// added are dropped); returns the number of lines added.
int AddImportedItemLines(const QList<TNewItemRow> &rows, const TInsParam &params, TImportLineSink &sink);

// Adds the quantities and values of a merge file (blank-separated barcode,
// quantity, value, reference) to the lines holding those barcodes, or to new
// lines. Returns the error list.
QStringList MergeDocumentLines(const QStringList &lines, TImportLineSink &sink, fb::Transaction &transaction);

// Whether the barcode resolves to an item the way the sales engine resolves it.
bool BarcodeExists(fb::Transaction &transaction, const QString &barcode);

// The texts of the error list.
QString UnexpectedLineError(const QString &line);
