/*
 * Chooses the query or expression for a cost mode, and ReadItemCost runs that query for a single
 * item.
 */
#include "ItemCost.h"

#include <core/db/fbquery.h>

bool IsValidCostMode(int costMode)
{
    return costMode >= 0 && costMode <= 2;
}

QString ItemCostSql(int costMode)
{
    switch (costMode) {
    case 0:
        return QStringLiteral("SELECT IT_ABUYPRICE AS IT_COST FROM ITEMFIN (:ITEM_ID, :FY_ID, -1)");
    case 1:
        return QStringLiteral("SELECT IT_LBUYPRICE AS IT_COST FROM ITEMFIN2 (:ITEM_ID, :FY_ID)");
    default:
        // The year does not change this cost. It is named so that ReadItemCost can bind the same
        // two parameters in every mode; a year of 0 finds no row.
        return QStringLiteral("SELECT IT_SUGGCOST AS IT_COST FROM ITEM WHERE IT_ID = :ITEM_ID AND 0 <> :FY_ID");
    }
}

QString ItemCostExpression(int costMode, const QString &itemColumn)
{
    // The column needs an alias other than C, which the subquery uses itself. An item without a
    // row gives NULL here, not 0.
    switch (costMode) {
    case 0:
        return QStringLiteral("(SELECT C.IT_ABUYPRICE FROM ITEMFIN(%1, :FY_ID, -1) C)").arg(itemColumn);
    case 1:
        return QStringLiteral("(SELECT C.IT_LBUYPRICE FROM ITEMFIN2(%1, :FY_ID) C)").arg(itemColumn);
    default:
        return QStringLiteral("(SELECT C.IT_SUGGCOST FROM ITEM C WHERE C.IT_ID = %1)").arg(itemColumn);
    }
}

double ReadItemCost(fb::Transaction &transaction, int itemId, int fyId, int costMode)
{
    // Without this test a mode such as 5 would fall to the default branch and read the standard
    // cost.
    if (!IsValidCostMode(costMode))
        return 0;
    const QVariant cost = fb::SelectValue(transaction, ItemCostSql(costMode),
                                          {{QStringLiteral("ITEM_ID"), itemId}, {QStringLiteral("FY_ID"), fyId}});
    return cost.isValid() && !cost.isNull() ? cost.toDouble() : 0.0;
}
