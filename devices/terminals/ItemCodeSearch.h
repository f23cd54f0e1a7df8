#pragma once

#include <documents/model/SalesEntry.h>

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// The search of a code a device hands in (a price checker's scan, an on-line
// cash register's item request) by the shop's barcode rules: weighed and priced
// codes are looked up by the item code they carry, loyalty-card codes as cards,
// other codes as they stand, then without their leading zeros and with zeros put
// in front one at a time up to 13 characters.

// What the rule of a code says: its kind (0 none, 1 weighed item, 2 priced item,
// 3 discount coupon, 4 loyalty card) and the weight or the value it carries.
struct TCodeReading
{
    qint32 Kind = 0;
    double Weight = 0.0;
    double Value = 0.0;
};

// The first rule whose non-empty prefix starts the code: a weighed code's
// weight and a priced code's value (rounded to the currency) are the number in
// the five characters from position 7 (0-based) times the rule's factor, 0 when
// they are not a number.
TCodeReading ReadCodeByRules(const std::vector<TBarcodeRule> &rules, const QString &code);

// What a code found as an item rings at its price: the price (no rule), the
// weight times the price rounded to the currency (weighed), the value it
// carries (priced).
double CodeAmount(const TCodeReading &reading, double price);

// The look-ups the search makes: an item whose barcode equals the code (exact)
// or starts with it, and a loyalty card. The caller keeps what they found.
struct TCodeLookups
{
    std::function<bool(const QString &code, bool exact)> FindItem;
    std::function<bool(const QString &code)> FindCard;
};

// Searches the code: reading gets the rule of the pass that ended the search.
// True when the last look-up found something; a coupon code (kind 3) is looked
// up as a plain code, so the caller decides what such a find means.
bool SearchItemCode(const QString &code, const std::vector<TBarcodeRule> &rules, const TCodeLookups &lookups,
                    TCodeReading &reading);
