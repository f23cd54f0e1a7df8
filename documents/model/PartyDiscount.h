#pragma once

#include <QString>

#include <functional>

namespace fb {
class Transaction;
}

// Where the party's discount goes on an entry form: into the header percent
// (SUPPLIERDISC_INTOTAL for purchases, ACCOUNTDISC_INTOTAL for the other forms,
// default "T") or onto each new line.
bool PartyDiscountInHeader(int docType);
// The same read on a transaction of the caller's (a headless writer, without the
// program's main database module); a missing row reads as the default and is not created.
bool PartyDiscountInHeader(fb::Transaction &transaction, int docType);

// The discount of the barcode on the supplier's active price list valid today; 0 when none.
double ReadPriceListDiscount(fb::Transaction &transaction, const QString &barcode, int accountId);

// The discount a new item line starts with: a purchase series that takes the
// supplier's price list gives that list's discount; otherwise none when the party's
// discount goes to the header, else the party's ACC_DISCP.
double NewLineDiscount(bool supplierPriceList, bool inHeader, double partyDiscount,
                       const std::function<double()> &priceListDiscount);
