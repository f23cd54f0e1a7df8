#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace fb {
class Transaction;
}

// The price rules of a transformation, in the order they are offered.
enum class TTransformRule {
    DocumentPrice = 0,   // the source line's price
    SeriesPrice = 1,     // none: the new series' own price on item entry
    CurrentCost = 2,     // item cost in the current fiscal year
    PreviousCost = 3,    // item cost in the year before
    RetailPrice = 4,     // GETPRICE retail price at the party's price list
    SuggestedRetail = 5, // IT_SUGGPRICE
    WholesalePrice = 6,  // GETPRICE wholesale price at the party's price list
    LastPurchase = 7,    // the latest purchase price of the barcode
};

// The texts of the rules, by their number.
QStringList TransformRuleTexts();

// A line of the source as a rule prices it.
struct TTransformSourceLine
{
    QString Barcode;
    int ItemId = 0;
    double Price = 0;
};

// What a rule reads besides the line: the source party's price list, the cost
// mode (COST_MODE) and the current fiscal year.
struct TTransformPriceContext
{
    int AccPriceId = 0;
    int CostMode = 0;
    int FiscalYearId = 0;
};

// The price the new line takes by the rule; nothing for SeriesPrice. Each read fresh.
std::optional<double> TransformLinePrice(fb::Transaction &transaction, TTransformRule rule,
                                         const TTransformSourceLine &line, const TTransformPriceContext &context);

// The newest price of the barcode on purchase, production and stock documents; 0 when none.
double ReadLastPurchasePrice(fb::Transaction &transaction, const QString &barcode);

// A source line as the mass transformation hands it to the merge:
// "%-25.25s %8.3f %8.2f %9s" (barcode, quantity, line value, reference).
QString MassTransformLine(const QString &barcode, double quantity, double value, const QString &reference);

// The text a source's RC_REFDOC takes for a target: "@ " + target, after ", " when it had one.
QString TransformedReference(const QString &sourceRefDoc, const QString &target);
