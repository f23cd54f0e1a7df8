#pragma once

// The figures of an item's stock valuation: average and last purchase prices,
// the standard cost, average and last sale prices.
struct TItemPriceFigures
{
    double AvgBuyPrice = 0;
    double LastBuyPrice = 0;
    double SuggCost = 0;
    double AvgSalePrice = 0;
    double LastSalePrice = 0;
};

// REMAINVALUE: stock x the cost of costMode (0 average purchase price, 1 last
// purchase price, 2 standard cost, other modes 0).
double RemainCostValue(double stock, int costMode, const TItemPriceFigures &figures);
// REMAINVALUE2: stock x the sale price of costMode (0 average sale price, 1 and
// 2 last sale price, other modes 0).
double RemainSaleValue(double stock, int costMode, const TItemPriceFigures &figures);
// The unit cost of a purchase line: net value / quantity, 0 for a line without quantity.
double PurchaseUnitCost(double netValue, double quantity);
