#pragma once

#include "PriceFormula.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace fb {
class Transaction;
}

// One row of the price-row list as the apply run reads it.
struct TMassPriceRow
{
    QVariant IpId;          // Null for an item without price rows
    int ItId = 0;
    QString Barcode;
    bool CommonPrice = false; // IT_COMMONPRICE "T": the price goes to every row of the item
    TPriceFormulaRow Values;  // the row's own prices and the item's columns
};

// What the OK button of the mass sale-price change applies.
struct TMassPriceChange
{
    bool Retail = true;
    bool Wholesale = false;
    TPriceFormula RetailFormula;
    TPriceFormula WholesaleFormula = WholesaleTabFormula();
    int CurrencyDecimals = 2;
    int FiscalYearId = 0;   // for purchase prices the list was read without
};

// The new prices of every row, each rounded to the currency decimals, written
// into the price rows whose value differs (retail: IP_UPDATETYPE 9 and the
// update time; both: a new IP_VERSION); an item with a common price gets it on
// every price row. Runs in the transaction and throws at the first failure
// (the writes go in blocks, so a failure may show a few rows after its row);
// the caller commits or rolls back.
void RunMassPriceChange(fb::Transaction &transaction, const QList<TMassPriceRow> &rows,
                        const TMassPriceChange &change);

// RunMassPriceChange as one unit: on success a commit (retaining when keepOpen,
// so the window's list stays for the labels), on any failure a rollback of the
// whole run (retaining) and the error thrown on.
void ApplyMassPriceChange(fb::Transaction &transaction, const QList<TMassPriceRow> &rows,
                          const TMassPriceChange &change, bool keepOpen);
