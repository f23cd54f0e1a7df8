#pragma once

#include <QString>

namespace fb {
class Transaction;
}

// The unit cost of an item in a fiscal year by the setting COST_MODE: 0 the year's
// average purchase price (ITEMFIN over all warehouses), 1 the last purchase price
// (ITEMFIN2), 2 the item's standard cost (IT_SUGGCOST). Every window and run that
// values stock at cost (closings, counts, physical inventories) reads it here.

// True for the modes above.
bool IsValidCostMode(int costMode);

// The cost of the item in ":ITEM_ID" in the year ":FY_ID" as one column IT_COST.
QString ItemCostSql(int costMode);

// The same cost as a scalar expression over an item column (e.g. "T.IT_ID") and the
// parameter ":FY_ID", for statements that value many rows at once.
QString ItemCostExpression(int costMode, const QString &itemColumn);

// The cost read on the transaction; 0 when the mode is not valid or nothing is found.
double ReadItemCost(fb::Transaction &transaction, int itemId, int fyId, int costMode);
