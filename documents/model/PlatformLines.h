#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <set>
#include <vector>

class TDataSet;

namespace fb {
class Transaction;
}

// The lines of the tax platform's invoice, worked out from a document's lines: the
// one rule the invoice builder sends by and the till and the document windows check
// by before the device and the save, so that what they let through can be sent.
//
// A document is sent line by line when it is a delivery note or of type "9.3"
// (an adjustment, kinds 1 to 19, joins the line before it); otherwise its lines are
// grouped by VAT category, the item's VAT exemption, the VAT code, the
// classification (the item's, else the series'), the series' second classification
// type and the item's fee category. The tax items (item type 4) are taxes, not
// lines, except the fees of category 8 and the other taxes of category 10, which
// are lines of VAT category 8. A group whose net and VAT both come to 0 is no line;
// a group below 0 stays one, and the platform takes no amount below 0.

// What the rule reads of a document's series (DOCSERIES).
struct TPlatformSeries
{
    QString InvoiceType;    // INV_CODE
    bool DeliveryNote = false; // DS_DELIVERYNOTE = "T"
    QString ClassCategory;  // CLS_CODE
    QString ClassType;      // CLT_CODE
    QString ClassType1;     // CLT_CODE1
    QString Exemption;      // VEX_CODE
};

// What the rule reads of a line's item (ITEM); a line without an item reads as all empty.
struct TPlatformItem
{
    int ItemType = 0;       // ITT_ID
    int TaxType = 0;        // IT_TAXTYPE
    QString ClassCategory;  // CLS_CODE
    QString ClassType;      // CLT_CODE
    QString Exemption;      // VEX_CODE
    QString Fee;            // FCT_CODE
    QString OtherTax;       // TPC_CODE
};

// One document line as the rule reads it.
struct TPlatformInput
{
    int Kind = 0;           // IS_KIND
    double Quantity = 0;    // IS_QUANT
    double Net = 0;         // IS_NETVALUE
    double Vat = 0;         // IS_VALUE - IS_NETVALUE
    QVariant VatRate;       // VAT_DATA; null: no category
    QString VatCode;        // VAT_CODE
    TPlatformItem Item;
};

// One line of the invoice: its key, its sums and the input that opened it (the
// first of its group; for single lines the line that the adjustments joined).
struct TPlatformLine
{
    QString VatCategory;
    QString Exemption;
    QString VatCode;
    QString ClassCategory;
    QString ClassType;
    QString ClassType1;
    QString Fee;
    double Quantity = 0;
    double Net = 0;
    double Vat = 0;
    std::size_t Source = 0;
};

// The platform's VAT category of a rate ("1" for 24 ... "7" for 0); empty for a
// rate it has none for, and for no rate.
QString PlatformVatCategory(const QVariant &rate);

// The rate a VAT category stands for ("1" gives "24%", "8" the words for lines
// without VAT); any other text as it is.
QString PlatformVatCategoryText(const QString &category);

// Whether the series' documents are sent line by line.
bool PlatformSingleLines(const TPlatformSeries &series);

// The invoice's lines of the document's lines, in the invoice's order.
std::vector<TPlatformLine> PlatformLines(const TPlatformSeries &series, const std::vector<TPlatformInput> &inputs);

// A line below zero, as the platform's amounts carry it (two decimals).
bool IsNegativePlatformLine(const TPlatformLine &line);

// Why the document's lines cannot be sent to the platform, each in words: a line
// below zero (returns outweighing the sales of its VAT rate and classification), or
// no line at all (sales and returns cancel out: NoLines). None when they can be sent,
// and none for a series the platform does not receive (no INV_CODE). The lines of
// the VAT rates in skipRates are left out (the caller tells of them already). The
// caller adds what the user is to do.
struct TPlatformRefusal
{
    bool NoLines = false;
    QString Text;
};
std::vector<TPlatformRefusal> PlatformLineRefusals(const TPlatformSeries &series,
                                                   const std::vector<TPlatformLine> &lines,
                                                   const std::set<double> &skipRates = {});

// The series and items as the rule reads them, on the caller's transaction.
TPlatformSeries ReadPlatformSeries(fb::Transaction &transaction, int dsId);
std::map<int, TPlatformItem> ReadPlatformItems(fb::Transaction &transaction, const std::set<int> &itemIds);

// The lines of a document window's lines dataset (IS_KIND, IS_QUANT, IS_NETVALUE,
// IS_VALUE, VAT_DATA, VAT_CODE, IT_ID), every row read, none moved to, with their
// items read on the transaction.
std::vector<TPlatformInput> PlatformInputsOf(fb::Transaction &transaction, TDataSet &lines);
