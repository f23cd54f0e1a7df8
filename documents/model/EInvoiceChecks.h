#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace fb {
class Transaction;
}

// What the e-invoice pre-checks read of a document's series.
struct TEInvoiceSeries
{
    QString InvCode;           // INV_CODE
    bool B2G = false;          // DS_B2G = "T"
    bool DeliveryNote = false; // DS_DELIVERYNOTE = "T"
};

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
