#pragma once

#include "RetailRecords.h"

#include <QString>

#include <memory>
#include <vector>

// The receipt in memory: its state record (the receipt's header, the operator, the
// till's state), its sale lines and its payments, with the queries that read only
// them. The recovery journal writes and reads these rows as they stand; the engine
// (T_Retail) changes them through its steps.
class TRetailReceipt
{
public:
    TStatusRec Status{};
    std::vector<std::unique_ptr<TSaleLine>> SaleLines;
    std::vector<TPayLineRec> PaymentLines;

    // The line being entered (the receipt's SaleCount-th), null when there is none.
    TSaleLine *CurrentLine() const;
    // True once a line of the receipt has been committed.
    bool SaleHasLines() const;
    // The quantity of the item code over all the receipt's lines.
    double SumByItem(const QString &code) const;
};
