#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace fb {
class Transaction;
}

// What the e-invoice pre-checks read of a document's series.
struct TEInvoiceSeries
{
    QString InvCode;           // INV_CODE
    bool B2G = false;          // DS_B2G = "T"
    bool DeliveryNote = false; // DS_DELIVERYNOTE = "T"
    int FiscalType = 0;        // DS_FISCALTYPE: the fiscal device signs the document
};

struct TDocTotals;
struct TPlatformInput;

// The series row DS_ID; an unknown series reads as one without INV_CODE.
TEInvoiceSeries ReadEInvoiceSeries(fb::Transaction &transaction, int dsId);

// What the document pre-check reads of the header.
struct TEInvoiceHeader
{
    int AccId = 0;          // ACC_ID
    QVariant TrId;          // TR_ID
    QVariant Aaht;          // RC_AAHT
    QVariant Adam;          // RC_ADAM
    QVariant BudgetType;    // RC_BUDGET_TYPE
    QVariant BudgetId;      // RC_BUDGET_ID
};

// The warnings about an item that the tax platform and the provider will miss,
// in their order, each one message box's text; empty when the series has no
// INV_CODE or the item is not found. The line is kept whatever they say.
QStringList CheckEInvoiceLine(fb::Transaction &transaction, const TEInvoiceSeries &series, int itId,
                              const QString &barcode);

// The warnings about the party, the public-contract fields and the transport
// purpose of a document; none for a series without INV_CODE, a retail receipt
// "11.1" or a retail credit "11.4" (sent without a counterpart), or a party that is
// not found. The save goes on whatever they say.
QStringList CheckEInvoiceDocument(fb::Transaction &transaction, const TEInvoiceSeries &series,
                                  const TEInvoiceHeader &header);

// The warnings about VAT slots whose totals are below zero (returns outweighing
// the sales of their rate), one per slot in slot order, each one message box's
// text; none for a series that neither goes to the platform (INV_CODE) nor is
// signed by the fiscal device (DS_FISCALTYPE). The platform takes no negative
// amount, and the device's signature line carries each rate's amount without
// its sign, so such a document can be neither transmitted nor signed as it
// stands. The save goes on whatever they say.
QStringList CheckEInvoiceAmounts(const TEInvoiceSeries &series, const TDocTotals &totals);

// The warnings about the lines of the tax platform's invoice (PlatformLines) that it
// cannot send and the VAT slots above do not tell of already: a line of a VAT rate and
// classification whose returns outweigh its sales, or a document whose lines cancel
// out and leave the invoice none; each one message box's text. None for a series the
// platform does not receive. The invoice builder refuses such a document by the same
// rule; the save goes on whatever they say.
QStringList CheckEInvoicePlatformLines(fb::Transaction &transaction, int dsId, const TDocTotals &totals,
                                       const std::vector<TPlatformInput> &lines);
