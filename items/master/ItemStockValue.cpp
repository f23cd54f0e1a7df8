/*
 * Multiplies stock by the price that a cost mode selects, and derives a purchase line's unit cost,
 * as plain arithmetic without database access.
 */
#include "ItemStockValue.h"

#include <cmath>

double RemainCostValue(double stock, int costMode, const TItemPriceFigures &figures)
{
    switch (costMode) {
    case 0:
        return stock * figures.AvgBuyPrice;
    case 1:
        return stock * figures.LastBuyPrice;
    case 2:
        return stock * figures.SuggCost;
    default:
        return 0;
    }
}

double RemainSaleValue(double stock, int costMode, const TItemPriceFigures &figures)
{
    switch (costMode) {
    case 0:
        return stock * figures.AvgSalePrice;
    case 1:
    case 2:
        return stock * figures.LastSalePrice;
    default:
        return 0;
    }
}

double PurchaseUnitCost(double netValue, double quantity)
{
    // The test uses the absolute quantity, so negative lines still divide: -10 / -2 gives 5, while
    // a quantity of 0.00005 gives 0.
    return std::abs(quantity) < 0.0001 ? 0.0 : netValue / quantity;
}
