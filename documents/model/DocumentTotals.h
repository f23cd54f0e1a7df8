#pragma once

namespace fb {
class Transaction;
}

// Rebuilds of the period totals from the documents, by the rule the posting
// follows: a line without warehouse counts for the local warehouse. Both run on
// the caller's transaction, which the caller commits (or rolls back) as one unit.

// Every type-1 row of ITEMPTOTAL and ACCOUNTTOTAL in the fiscal year's periods is
// deleted and the sums of the year's documents inserted in their place.
void RebuildYearTotals(fb::Transaction &transaction, int fyId, int localWarehouse);

// The two halves of it: the year's stock totals, and the year's party totals.
void RebuildYearItemTotals(fb::Transaction &transaction, int fyId, int localWarehouse);
// The party totals: the headers of valid documents (states 0 and 2) under their party
// in the year's periods of their date; then each payment dated in the year of a
// document of state 0, under the payment's own account, in every period (of any
// type or year) that holds the payment's date.
void RebuildYearAccountTotals(fb::Transaction &transaction, int fyId);

// The type-1 ITEMPTOTAL rows of one item in the fiscal year's periods, rebuilt
// from its lines (the stock check of a warehouse that asks for it).
void RebuildItemStockTotals(fb::Transaction &transaction, int itId, int fyId, int localWarehouse);
