#pragma once

namespace fb {
class Transaction;
}

// The item feature table (1..4) whose values carry the per-group commissions:
// SELLERSALES_GROUP, default 1, stored when missing.
int SellerSalesGroup();

// Gives every pair of a seller and a value of feature table group that has no
// SALESCOMMITION row one with commission 0; the number of rows created.
int CreateMissingCommissions(fb::Transaction &transaction, int group);

// The commission of a line value at a percentage.
double CommissionOf(double lineValue, double percent);

// The base and the group commission of a sales line of seller slId for an item whose
// value in the commission group table is ifId (either 0 when there is no such row).
struct TSellerCommission
{
    double Base = 0;
    double Group = 0;
};
TSellerCommission SellerCommission(fb::Transaction &transaction, int slId, int ifId, double lineValue);
