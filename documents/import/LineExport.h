#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

#include <memory>

namespace fb {
class Transaction;
}

// One exported line: barcode (25, left, cut), quantity (8.3), price (8.2),
// discount percent (8.3), comment (39, left, cut), blank-separated; numbers with
// the given decimal separator. Always 92 characters.
QString FormatExportLine(const QString &barcode, double quantity, double price, double discount,
                         const QString &comment, QChar decimalSeparator);

// The message of a cost mode that names no cost.
QString UnknownCostModeText(int costMode);

// The price choices of the export.
enum class TExportPrice { Document = 0, CostThisYear = 1, CostPreviousYear = 2, Retail = 3, Suggested = 4, Wholesale = 5 };

// The fiscal year before the given one (the latest starting earlier); 0 when none.
int PreviousFiscalYearId(fb::Transaction &transaction, int fiscalYearId);

// The cost of an item in a fiscal year by the cost mode (0 average purchase
// price, 1 last purchase price, 2 standard cost); 0 when nothing is found.
// Another mode throws, since it names no cost.
double ItemCostPrice(fb::Transaction &transaction, int costMode, int itemId, int fiscalYearId);

// The price written for a line by the choice; the price queries are prepared once.
class TExportPricer
{
public:
    TExportPricer(fb::Transaction &transaction, TExportPrice choice, int costMode, int currentFiscalYear);
    ~TExportPricer();
    double PriceOf(int itemId, double documentPrice);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
