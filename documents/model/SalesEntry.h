#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace fb {
class Transaction;
}

// What a sales document reads from special codes and loyalty cards, without the
// window: the shop's barcode rules (codes that carry a weight or a value) and the
// visit test of a card.

// The kinds of barcode rule (BR_TYPE).
enum class TBarcodeRuleType : int {
    None = 0,
    // "PP ccccc wwwww D": item code in characters 3-7, weight in 8-12.
    Weight = 1,
    // "PP ccccc vvvvv D": item code in characters 3-7, value in 8-12.
    Value = 2,
    DiscountCoupon = 3,
    LoyaltyCard = 4,
};

// One row of BARCODE: codes beginning with Prefix are read by Type, the number
// they carry multiplied by Factor.
struct TBarcodeRule
{
    QString Prefix;
    int Type = 0;
    double Factor = 0;
};

// Every barcode rule, in the order the table gives them.
std::vector<TBarcodeRule> LoadBarcodeRules(fb::Transaction &transaction);

// A barcode typed or scanned on a sales line, read by the rules.
struct TBarcodeEntry
{
    // The code to look the item up with: the item code of a weight or value code,
    // otherwise the barcode as typed.
    QString Barcode;
    // The type of the rule that matched (the line's entry mode); None without one.
    TBarcodeRuleType Mode = TBarcodeRuleType::None;
    // The weight a weight code carries; 1 otherwise.
    double Quantity = 1;
    // The value a value code carries, rounded to the currency; 0 otherwise.
    double Value = 0;
};

// Walks the rules in order: a rule with an empty prefix ends the walk without a
// match, the first whose prefix begins the barcode matches. A 13-character code of
// a weight or value rule gives its item code and its number times the factor (a
// number part that is not all digits leaves quantity 1 and value 0 and still gives
// the item code); other rule types and other lengths keep the barcode.
TBarcodeEntry ApplyBarcodeRule(const std::vector<TBarcodeRule> &rules, const QString &barcode);

// The quantity of the line whose item was found for the entry at its price: the
// weight of a weight code, the value over the price of a value code (none when
// the price is 0), none for other entries.
std::optional<double> EntryQuantity(const TBarcodeEntry &entry, double price);

// The visit interval of LOYALTYCARDS_TIMERANGE (0..12) as the count of elapsed
// time the test below compares with; 0 for any other option.
double VisitThreshold(int option);

// The latest RC_TIME of today's documents that carry the card; none without one.
std::optional<QTime> LastCardVisitTime(fb::Transaction &transaction, const QString &cardCode);

// Does the document count as a visit of its card? Always without an earlier
// document today (or with one at midnight exactly); otherwise when the hours between the last document and
// now, times 100 x 0.6, reach the threshold.
bool IsVisitCounted(const std::optional<QTime> &lastVisit, const QTime &now, double threshold);

// How many of a card's members' birth dates fall on today's month and day; an
// empty date matches nothing.
int CountBirthdays(const QList<QDate> &birthDates, const QDate &today);

// The question of a birthday gift for count (at least 1) members.
QString BirthdayGiftQuestion(int count);
