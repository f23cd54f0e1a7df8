/*
 * Turns the typed texts of a price formula into numbers and computes a row's new price from them.
 * ComputeNewPrice gets both factors through Multiplier and Addend, which parse with
 * DecimalCommaNumber, then picks the row's column by Kind. The row must already hold the chosen
 * source's prices, since Source is not looked at during the computation.
 */
#include "PriceFormula.h"

#include <core/numbers/Rounding.h>

#include <QRegularExpression>

double DecimalCommaNumber(const QString &text, double fallback)
{
    // Takes "5", "-1,1", ",5" and "5,"; a point is refused, so "1.234,50" gives the fallback
    // instead of a misread number.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return fallback;
    bool ok = false;
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : fallback;
}

TPriceFormula WholesaleTabFormula()
{
    TPriceFormula formula;
    formula.Kind = TPriceFormulaKind::WholesalePrice;
    formula.WholesaleTab = true;
    return formula;
}

double TPriceFormula::Multiplier() const
{
    // The fallbacks 1 here and 0 for the addend keep the source price: 10 with the text "1.1"
    // gives 10 x 1 + 0 = 10.
    return DecimalCommaNumber(MultiplierText, 1);
}

double TPriceFormula::Addend() const
{
    return DecimalCommaNumber(AddendText, 0);
}

bool TPriceFormula::NeedsPurchasePrices() const
{
    switch (Kind) {
    case TPriceFormulaKind::AverageBuy:
    case TPriceFormulaKind::LastBuy:
    case TPriceFormulaKind::AverageBuyMarkup:
    case TPriceFormulaKind::LastBuyMarkup:
        return true;
    default:
        return false;
    }
}

bool TPriceFormula::NeedsSourcePrice() const
{
    return Kind == TPriceFormulaKind::WholesalePrice || Kind == TPriceFormulaKind::RetailPrice;
}

bool TPriceFormula::StoresPercentage() const
{
    return !WholesaleTab && Kind == TPriceFormulaKind::RetailPrice && Source == TPriceSource::Base && SavePercentage
           && SignWithTolerance(Multiplier() - 1) != 0;
}

double ComputeNewPrice(const TPriceFormula &formula, const TPriceFormulaRow &row)
{
    const double a = formula.Multiplier();
    const double b = formula.Addend();
    const double markup = formula.WholesaleTab ? row.WhMarkup : row.Markup;
    const double vat = formula.WholesaleTab ? 1.0 : 1.0 + row.VatRate / 100;
    // Cost 10, markup 30 and VAT 24 give 10 x 1.3 x 1.24 = 16.12 on the retail tab and 13 on the
    // wholesale tab; a and b play no part.
    const auto marked = [&](double cost) { return cost * (1 + markup / 100) * vat; };
    switch (formula.Kind) {
    case TPriceFormulaKind::None:
        return 0;
    case TPriceFormulaKind::Value:
        return DecimalCommaNumber(formula.ValueText, 0);
    case TPriceFormulaKind::WholesalePrice:
        return row.WhPrice * a + b;
    case TPriceFormulaKind::RetailPrice:
        return row.Price * a + b;
    case TPriceFormulaKind::AverageBuy:
        // An absent purchase price counts as 0 and leaves b alone as the result, so the rows need
        // these prices when NeedsPurchasePrices is true.
        return row.AverageBuy.value_or(0) * a + b;
    case TPriceFormulaKind::LastBuy:
        return row.LastBuy.value_or(0) * a + b;
    case TPriceFormulaKind::StandardCost:
        return row.StandardCost * a + b;
    case TPriceFormulaKind::AverageBuyMarkup:
        return marked(row.AverageBuy.value_or(0));
    case TPriceFormulaKind::LastBuyMarkup:
        return marked(row.LastBuy.value_or(0));
    case TPriceFormulaKind::StandardCostMarkup:
        return marked(row.StandardCost);
    case TPriceFormulaKind::SuggestedPrice:
        return row.SuggestedPrice * a + b;
    }
    return 0;
}
