#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace fb {
class Transaction;
}

// One VAT category as the two re-update windows show it.
struct TVatCategory
{
    int Id = 0;
    QString Code;
    double Rate = 0;   // VAT_DATA, "Κανονικό"
    double Rate2 = 0;  // VAT_DATA2, "Νήσων"
};

// The first eight VAT categories, ordered by VAT_ID.
QList<TVatCategory> ShownVatCategories(fb::Transaction &transaction);

// The fixed national rate change: 4 to 5, 5.5 to 6.5, 8 to 9, 11 to 13; any other
// rate (0 included) stays.
double NewVatRate(double rate);
// True when some shown category's rate changes.
bool VatRatesToRaise(const QList<TVatCategory> &categories);

// Told the rows done and the rows in all, to move a gauge.
using TVatProgress = std::function<void(int done, int total)>;

// The rate of the document lines of the dates from their VAT code's shown category
// and their account's VAT regime (1 normal, 2 islands; exempt accounts and codes
// without a category keep theirs; of two categories with one code the later one
// counts). A failing line is skipped. Commits, then stores VATDATASTOREDONITEMSALE
// "T"; any other failure rolls the run back and is thrown on. Returns the lines
// written.
int ReUpdateLineVatRates(fb::Transaction &transaction, const QList<TVatCategory> &categories, const QDate &from,
                         const QDate &to, const TVatProgress &progress = {});

// Re-prices every price row with a known VAT code so that it keeps its net value
// under its category's new rate (rounded to the currency decimals), then raises
// the rates of the VAT table, and commits both at once. Any failure (a locked
// price row) rolls the whole pass back, prices and rates alike, and is thrown on.
// Returns the price rows written.
int RepriceForNewVatRates(fb::Transaction &transaction, const QList<TVatCategory> &categories, int currencyDecimals,
                          const TVatProgress &progress = {});
// The eight updates of the VAT table, in the transaction (no commit).
void ApplyNewVatRates(fb::Transaction &transaction);

// The filter of the mass VAT change: typed ranges and the ids chosen in the lists.
struct TVatChangeFilter
{
    QString Code1;
    QString Code2;
    QString Barcode1;
    QString Barcode2;
    QString Description;
    std::optional<int> DepartmentId;
    std::optional<int> VatId;
    std::array<std::optional<int>, 4> FeatureIds;
};
// Its condition, empty when nothing was typed or chosen.
QString VatChangeCondition(const TVatChangeFilter &filter);
// The search statement of the mass VAT change, one row per price row, with "/*FLT1*/".
QString VatChangeSearchSql();

// Moves the items of the codes to the VAT category and commits; any failure rolls
// every change back and is thrown on.
void ChangeItemsVat(fb::Transaction &transaction, const QStringList &itemCodes, int vatId);
