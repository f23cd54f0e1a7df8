#pragma once

#include <QString>

#include <optional>

// The formulas of the two tabs of the mass sale-price change.
enum class TPriceFormulaKind {
    None,
    Value,            // "Αξία": the typed number
    WholesalePrice,   // source wholesale price x a + b
    RetailPrice,      // source retail price x a + b
    AverageBuy,       // IT_ABUYPRICE x a + b
    LastBuy,          // IT_LBUYPRICE x a + b
    StandardCost,     // IT_SUGGCOST x a + b
    AverageBuyMarkup, // cost x (1 + markup %) [x (1 + VAT %) on the retail tab]
    LastBuyMarkup,
    StandardCostMarkup,
    SuggestedPrice    // IT_SUGGPRICE x a + b
};

// Where the two price formulas take their source price.
enum class TPriceSource { Current, Base, PriceList };

// One formula as the tab holds it.
struct TPriceFormula
{
    TPriceFormulaKind Kind = TPriceFormulaKind::RetailPrice;
    bool WholesaleTab = false;   // markups: IT_WHMARKUP and no VAT factor
    QString ValueText;           // "Αξία"
    QString MultiplierText = QStringLiteral("1");
    QString AddendText = QStringLiteral("0");
    TPriceSource Source = TPriceSource::Current;
    int PriceListId = 0;         // "Χρήση Τιμοκαταλόγου"; 0 is the base price
    bool SavePercentage = false; // "Αποθήκευση ποσοστού" (retail tab)

    double Multiplier() const;
    double Addend() const;
    // The formula reads the average or last purchase price.
    bool NeedsPurchasePrices() const;
    // The formula reads a source price (current, base or price-list row).
    bool NeedsSourcePrice() const;
    // IP_CDISC is stored with the new price: percentage saving chosen with the
    // base price of the retail formula and a multiplier other than 1.
    bool StoresPercentage() const;
};

// The wholesale tab's formula at start: "Χονδρική Τιμή" from the current price.
TPriceFormula WholesaleTabFormula();

// A number typed with the program's decimal comma ("1,1"); a text that is not
// such a number ("1.1", "abc", empty) gives the fallback.
double DecimalCommaNumber(const QString &text, double fallback);

// The columns of a list row the formulas read; Null counts as 0.
struct TPriceFormulaRow
{
    double Price = 0;       // IP_PRICE of the row or of its source row
    double WhPrice = 0;     // IP_WHPRICE of the row or of its source row
    std::optional<double> AverageBuy;  // IT_ABUYPRICE, absent when the list was read without it
    std::optional<double> LastBuy;     // IT_LBUYPRICE
    double StandardCost = 0;  // IT_SUGGCOST
    double SuggestedPrice = 0; // IT_SUGGPRICE
    double Markup = 0;        // IT_MARKUP
    double WhMarkup = 0;      // IT_WHMARKUP
    double VatRate = 0;       // VAT_DATA of the row's VAT code
};

// The new price before rounding.
double ComputeNewPrice(const TPriceFormula &formula, const TPriceFormulaRow &row);
