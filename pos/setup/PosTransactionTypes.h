#pragma once

#include <QString>

#include <vector>

namespace fb {
class Transaction;
}

// A transaction type as the sales window takes it when it starts.
struct TPosTransactionType
{
    int Id = 0;
    int Code = 0;
    QString Description;
    int SeriesId = 0;
    bool Fiscal = false;
    int Operation = 0;
    int RequestCode = 0;
    bool Print = false;
    bool Packing = false;
    bool EnableInvoice = false;
    bool ShareDiscount = false;
    bool CheckTaxId = false;
};

// The transaction types in PTR_CODE order. A type whose operation is not 3
// (printing through the document's print form) takes packing and the spread of
// the total discount on whatever its row holds, since only operation 3 acts on
// them. stationSeries is the station's "code=series" lines (PS_TRANSACTION):
// a line naming a type's code gives that type its series at this station.
std::vector<TPosTransactionType> ReadPosTransactionTypes(fb::Transaction &transaction,
                                                         const QString &stationSeries = QString());
