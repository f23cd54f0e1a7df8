/*
 * Computes line values, document totals, discounts and payment sums on structs the caller owns,
 * and keeps no state between calls. CalcLine is the centre: RecalcTotals runs it on each line with
 * the context from DocumentLineContext and adds the results up by VAT slot, and HeaderTotalsOf
 * rounds those sums for the header. The functions that take a typed line value or header discount
 * only set inputs, so a storing pass has to follow them. DistributeSlotTotals comes after that
 * pass, because another storing pass would overwrite its shares.
 */
#include "DocumentCalculator.h"

#include <core/numbers/NumberFormat.h>
#include <core/numbers/Rounding.h>
#include <core/numbers/VatCode.h>
#include <core/settings/AppSettings.h>

#include <cmath>
#include <vector>

namespace {

bool Differs(double a, double b)
{
    return SignWithTolerance(a - b) != 0;
}

bool IsZero(double value)
{
    return SignWithTolerance(value) == 0;
}

// Writes value into field; true when it differed by more than 0.0001.
bool Assign(double &field, double value)
{
    // The comparison needs the old value, so it comes before the write. A difference within the
    // tolerance is still written, only not reported as a change.
    const bool changed = Differs(field, value);
    field = value;
    return changed;
}

// The other units follow the typed one; a factor of 0 leaves its unit alone.
bool ConvertUnits(TDocLine &line, TQuantUnit typed)
{
    // The base quantity is settled first, then the remaining units are derived from it. With 12
    // base units in the second unit and 6 in the third, typing 3 in the second gives Quant 36 and
    // then Quant4 6.
    bool changed = false;
    switch (typed) {
    case TQuantUnit::None:
        return false;
    case TQuantUnit::Base:
        break;
    case TQuantUnit::Second:
        changed |= Assign(line.Quant, line.Quant2 * line.StockValue2);
        break;
    case TQuantUnit::Third:
        changed |= Assign(line.Quant, line.Quant4 * line.StockValue3);
        break;
    case TQuantUnit::Fourth:
        changed |= Assign(line.Quant, line.Quant5 * line.StockValue4);
        break;
    }
    // The typed unit is skipped here so that dividing back cannot alter what the user entered.
    if (typed != TQuantUnit::Second && line.StockValue2 > 0)
        changed |= Assign(line.Quant2, line.Quant / line.StockValue2);
    if (typed != TQuantUnit::Third && line.StockValue3 > 0)
        changed |= Assign(line.Quant4, line.Quant / line.StockValue3);
    if (typed != TQuantUnit::Fourth && line.StockValue4 > 0)
        changed |= Assign(line.Quant5, line.Quant / line.StockValue4);
    return changed;
}

} // namespace

TCalcDecimals ProgramCalcDecimals()
{
    const TAppSettings &settings = AppSettings();
    TCalcDecimals decimals;
    // The currency decimals come from the number format, the other three straight from the
    // settings.
    decimals.Currency = ProgramNumberFormat().currencyDecimals;
    decimals.Price = settings.PriceDecimals;
    decimals.Quant = settings.QuantDecimals;
    decimals.Disc = settings.DiscDecimals;
    return decimals;
}

TPriceSource PriceSourceOf(int dsFlag, const TDocKind &kind)
{
    // The order of this table is the priority when several flags are set: a series with both
    // WholesalePrice and RetailWithVat takes the wholesale price.
    static constexpr std::pair<int, TPriceSource> order[] = {
        {SeriesFlag::WholesalePrice, TPriceSource::Wholesale},
        {SeriesFlag::RetailWithVat, TPriceSource::RetailWithVat},
        {SeriesFlag::RetailWithoutVat, TPriceSource::RetailAsNet},
        {SeriesFlag::LastPurchasePrice, TPriceSource::LastCost},
        {SeriesFlag::LastPurchasePriceGross, TPriceSource::LastPurchaseGross},
        {SeriesFlag::StandardCost, TPriceSource::StandardCost},
        {SeriesFlag::RetailNet, TPriceSource::RetailNetOfVat},
        {SeriesFlag::SuggestedRetail, TPriceSource::SuggestedRetail},
    };
    for (const auto &[bit, source] : order) {
        if (dsFlag & bit)
            return source;
    }
    const bool retailKind = kind.Type == static_cast<int>(TDocType::Production)
        || (kind.Id == TillReceiptKind && kind.Type == static_cast<int>(TDocType::Sales));
    return retailKind ? TPriceSource::RetailWithVat : TPriceSource::None;
}

bool VatInclusiveFlag(TPriceSource source, int dkType)
{
    return (source == TPriceSource::RetailWithVat || source == TPriceSource::SuggestedRetail)
        && dkType == static_cast<int>(TDocType::Sales);
}

bool LinePricesIncludeVat(bool vatInclusiveFlag, int headerKindId, TPriceSource source)
{
    return vatInclusiveFlag || ((headerKindId == 180 || headerKindId == 59) && source == TPriceSource::RetailWithVat);
}

TLineContext DocumentLineContext(const TDocKind &seriesKind, int seriesFlags, int headerKindId, double headerDiscP,
                                 std::optional<int> vatFlag, const TCalcDecimals &decimals)
{
    const TPriceSource source = PriceSourceOf(seriesFlags, seriesKind);
    TLineContext context;
    context.HeaderKind = seriesKind;
    // Type and stock factors stay those of the series; only the Id becomes the header's.
    // LineStockQuantity compares a line's KindId with this Id to decide whose factors apply.
    context.HeaderKind.Id = headerKindId;
    context.HeaderDiscP = headerDiscP;
    context.VatFlag = vatFlag;
    context.Decimals = decimals;
    context.PricesIncludeVat = LinePricesIncludeVat(VatInclusiveFlag(source, seriesKind.Type), headerKindId, source);
    return context;
}

bool BarcodeStepSetsPrice(TPriceSource source)
{
    // This test and the one in ItemStepSetsPrice depend on the numeric values of TPriceSource, so
    // renumbering the enum would move sources between the two steps.
    return static_cast<int>(source) <= 2;
}

bool ItemStepSetsPrice(TPriceSource source)
{
    return source == TPriceSource::None || static_cast<int>(source) >= 3;
}

double AutomaticLinePrice(TPriceSource source, const TPriceCandidates &candidates, const TCalcDecimals &decimals)
{
    switch (source) {
    case TPriceSource::None:
        return 0;
    case TPriceSource::RetailWithVat:
    case TPriceSource::RetailAsNet:
        return candidates.Price;
    case TPriceSource::Wholesale:
        return candidates.WhPrice;
    case TPriceSource::LastCost:
        return candidates.LastCost;
    case TPriceSource::StandardCost:
        return candidates.SuggCost;
    case TPriceSource::LastPurchaseGross:
        return candidates.LastPurchasePrice;
    case TPriceSource::RetailNetOfVat:
        // The only source computed here rather than passed through, hence the rounding: 124 at a
        // rate of 24 gives 100.
        return RoundDecimals(decimals.Currency, candidates.Price / (1 + candidates.VatData / 100));
    case TPriceSource::SuggestedRetail:
        return candidates.SuggPrice;
    }
    return 0;
}

bool CalcLine(TDocLine &line, const TLineContext &context, bool store, TQuantUnit typed)
{
    const int cur = context.Decimals.Currency;
    // Has to run before Quant is read below, since a quantity typed in another unit changes it.
    bool changed = store && ConvertUnits(line, typed);

    const double q = line.Quant;
    const double p = line.Price;
    const double d = line.DiscP;
    const double r = line.VatData;
    const double h = context.HeaderDiscP;

    // k takes a price to its net value by the line's own rate r, even when the document applies
    // another rate. At r 24 a VAT-inclusive 124 becomes 100, and with VatFlag 0 that 100 is also
    // the total.
    const double k = context.PricesIncludeVat ? 100 / (100 + r) : 1;
    double e = r;
    if (context.VatFlag) {
        if (*context.VatFlag == 0)
            e = 0;
        else if (*context.VatFlag == 2)
            e = line.VatData2;
    }
    const double m = 1 + e / 100;

    // Example with VAT-inclusive price 124, quantity 1, line discount 10, rate 24 and header
    // discount 10: NV1 is 100, LineVal 111.60, NV2 90 and TotVal 111.60. The header share Disc2 is
    // then 11.16, which leaves Value 100.44, NetValue 81 and Disc 19.
    line.LV1 = p * q;
    line.NV1 = line.LV1 * k;
    line.LineVal = RoundDecimals(cur, line.LV1 * (1 - d / 100));
    line.NV2 = RoundDecimals(cur, line.LineVal * k);
    line.Disc1 = line.NV1 - line.NV2;
    // A VAT-inclusive line at its own rate keeps LineVal as it is, because going through the
    // rounded net can lose a cent: 10.00 at 24 gives net 8.06, and 8.06 with VAT gives 9.99.
    line.TotVal = !Differs(e, r) && k != 1 ? line.LineVal : RoundDecimals(cur, line.NV2 * m);
    const double disc2 = RoundDecimals(cur, h * line.TotVal / 100);

    if (store) {
        changed |= Assign(line.Disc2, disc2);
        changed |= Assign(line.NetValue, RoundDecimals(cur, (line.TotVal - disc2) / m));
        changed |= Assign(line.Value, RoundDecimals(cur, line.TotVal - disc2));
        changed |= Assign(line.Disc, line.NV1 - line.NetValue);
    }

    line.NPrice = p * k;
    line.Disc2P = h;
    // NDisc2 and FV read the stored NetValue and Value, so they must follow the block above.
    // Without store they reflect whatever an earlier pass left there.
    line.NDisc2 = line.NV2 - line.NetValue;
    line.FV = line.Value - line.NetValue;
    line.AppliedRate = e;
    return changed;
}

bool LineValueToDiscount(TDocLine &line, double value, const TCalcDecimals &decimals)
{
    const double gross = RoundDecimals(decimals.Currency, line.Price * line.Quant);
    if (!Differs(value, gross))
        return false;
    bool changed = false;
    // With price 50 and quantity 2, a typed 90 gives a discount of 10; a value above the gross
    // gives a negative discount.
    if (!IsZero(gross)) {
        changed |= Assign(line.DiscP, RoundDecimals(decimals.Disc, (1 - value / gross) * 100));
    } else {
        changed |= Assign(line.DiscP, 0);
        // With no price to discount, the value sets the price instead: 30 for a quantity of 3
        // gives 10. The discount was cleared first so that CalcLine arrives at the typed value
        // again.
        if (IsZero(line.Price) && !IsZero(line.Quant))
            changed |= Assign(line.Price, RoundDecimals(decimals.Price, value / line.Quant));
    }
    return changed;
}

bool LineValueToQuantity(TDocLine &line, double value, const TCalcDecimals &decimals)
{
    const double g = 1 - line.DiscP / 100;
    const double p = line.Price;
    // A zero price or a discount of 100 would make the divisor p * g below zero-valued, so such
    // lines are left alone.
    if (!Differs(value, RoundDecimals(decimals.Currency, p * line.Quant * g)) || IsZero(p) || !(line.DiscP < 100))
        return false;
    const double quant = RoundDecimals(decimals.Quant, value / (p * g));
    bool changed = Assign(line.Quant, quant);
    // A quantity that rounds to 0 says nothing about the discount.
    if (!IsZero(quant) && Differs(RoundDecimals(decimals.Currency, g * p * quant), value))
        changed |= Assign(line.DiscP, RoundDecimals(decimals.Disc, (1 - value / (p * quant)) * 100));
    return changed;
}

double LineStockQuantity(const TDocLine &line, const TDocKind &headerKind)
{
    const TDocKind &kind = line.KindId != headerKind.Id ? line.Kind : headerKind;
    // With QuantIn 0 and QuantOut 1, a sale of 5 gives -5 here and is returned as 5, so ordinary
    // sales count as positive in the document quantity.
    const double quantity = line.Quant * (kind.QuantIn - kind.QuantOut);
    switch (static_cast<TDocType>(kind.Type)) {
    case TDocType::Purchases:
    case TDocType::Stock:
        // A count's movement enters the stock by its inbound factor, as the book stock counts it.
        return quantity;
    case TDocType::Sales:
        return -quantity;
    default:
        return 0;
    }
}

int VatSlotOf(const QString &vatCode)
{
    return vatCode.isEmpty() ? 0 : VatCodeToIndex(vatCode.at(0));
}

TDocTotals RecalcTotals(std::span<TDocLine> lines, const TLineContext &context, bool store)
{
    TDocTotals totals;
    for (TDocLine &line : lines) {
        // Must precede the sums, which read its results. Without store, Net and Vat add up the
        // values stored earlier, while Gross uses the freshly computed TotVal.
        CalcLine(line, context, store);
        const double vat = line.Value - line.NetValue;
        totals.Quantity += LineStockQuantity(line, context.HeaderKind);
        totals.Pieces += line.Quant;
        totals.Net += line.NetValue;
        totals.Vat += vat;
        totals.Gross += line.TotVal;
        const int slot = VatSlotOf(line.VatCode);
        // A line without a valid slot still counts in the document sums above, so the slots
        // together can come to less than Net and Vat.
        if (slot >= 1 && slot <= 8) {
            const std::size_t i = static_cast<std::size_t>(slot - 1);
            totals.SlotRate[i] = line.AppliedRate;
            totals.SlotGross[i] += line.TotVal;
            totals.SlotNet[i] += line.NetValue;
            totals.SlotVat[i] += vat;
        }
    }
    return totals;
}

THeaderTotals HeaderTotalsOf(const TDocTotals &totals, int currencyDecimals)
{
    THeaderTotals header;
    for (std::size_t i = 0; i < 8; ++i) {
        header.TotNV[i] = RoundDecimals(currencyDecimals, totals.SlotNet[i]);
        header.TotFV[i] = RoundDecimals(currencyDecimals, totals.SlotVat[i]);
    }
    // Value already has the header discount taken off, since each line's Value does; Gross in the
    // totals does not. It is rounded from the unrounded sum, not added up from NetVal and Fpa.
    header.Value = RoundDecimals(currencyDecimals, totals.Net + totals.Vat);
    header.NetVal = RoundDecimals(currencyDecimals, totals.Net);
    header.Fpa = RoundDecimals(currencyDecimals, totals.Vat);
    header.Quant = totals.Quantity;
    return header;
}

double DiscountFromPayable(double gross, double payable, int currencyDecimals)
{
    return IsZero(gross) ? 0 : RoundDecimals(currencyDecimals, gross - payable);
}

double PercentFromDiscount(double gross, double discount)
{
    // The percent stays unrounded so that it leads back to the same payable: 1000 off 3000 gives
    // 2000, whereas 33.33 percent would give 2000.10.
    return IsZero(gross) ? 0 : discount * 100 / gross;
}

double PayableFromPercent(double gross, double percent, int currencyDecimals)
{
    return RoundDecimals(currencyDecimals, (100 - percent) * gross / 100);
}

THeaderDiscount HeaderDiscountCycle(THeaderDiscountField typed, double typedValue, double gross, int currencyDecimals)
{
    THeaderDiscount result;
    switch (typed) {
    case THeaderDiscountField::Payable:
        result.Value = typedValue;
        result.Disc = DiscountFromPayable(gross, result.Value, currencyDecimals);
        result.DiscP = PercentFromDiscount(gross, result.Disc);
        break;
    case THeaderDiscountField::Discount:
        result.Disc = typedValue;
        result.DiscP = PercentFromDiscount(gross, result.Disc);
        result.Value = PayableFromPercent(gross, result.DiscP, currencyDecimals);
        break;
    case THeaderDiscountField::Percent:
        result.DiscP = typedValue;
        // The payable is rounded first and the discount taken from it, so the two add up to the
        // gross: 10 percent of 9.99 gives 8.99 and 1.00.
        result.Value = PayableFromPercent(gross, result.DiscP, currencyDecimals);
        result.Disc = DiscountFromPayable(gross, result.Value, currencyDecimals);
        break;
    }
    return result;
}

double TotalsFromVatSlots(const std::array<double, 8> &totNV, const std::array<double, 8> &totFV, int currencyDecimals)
{
    double sum = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sum += totNV[i] + totFV[i];
    return RoundDecimals(currencyDecimals, sum);
}

void DistributeSlotTotals(std::span<TDocLine> lines, const std::array<double, 8> &totNV,
                          const std::array<double, 8> &totFV, int currencyDecimals)
{
    for (int slot = 1; slot <= 8; ++slot) {
        std::vector<TDocLine *> members;
        for (TDocLine &line : lines) {
            if (VatSlotOf(line.VatCode) == slot)
                members.push_back(&line);
        }
        if (members.empty())
            continue;
        std::vector<double> netWeights;
        std::vector<double> vatWeights;
        for (const TDocLine *line : members) {
            netWeights.push_back(line->NetValue);
            vatWeights.push_back(line->Value - line->NetValue);
        }
        // The shares start as copies of the current amounts, which is what the lines keep when
        // nothing is distributed. Net weights of 60 and 40 sharing 101 become 60.60 and 40.40.
        std::vector<double> netShares = netWeights;
        std::vector<double> vatShares = vatWeights;
        const std::size_t i = static_cast<std::size_t>(slot - 1);
        DistributeAmount(currencyDecimals, netWeights, netShares, totNV[i]);
        DistributeAmount(currencyDecimals, vatWeights, vatShares, totFV[i]);
        for (std::size_t j = 0; j < members.size(); ++j) {
            TDocLine &line = *members[j];
            // Disc depends on the new NetValue, so it is set last. TotVal, FV and the other
            // display values keep what the last CalcLine gave them.
            line.NetValue = netShares[j];
            line.Value = netShares[j] + vatShares[j];
            line.Disc = line.NV1 - line.NetValue;
        }
    }
}

TCascadeDiscount CascadeDiscount(double base, double disc1, double disc2, double disc3, double previousTotal)
{
    TCascadeDiscount result;
    // Each step applies to what the previous one left: three steps of 10 on 100 give 90, 81 and
    // 72.90, a total of 27.1 percent and not 30.
    result.Val1 = base - disc1 * base / 100;
    result.Val2 = result.Val1 - result.Val1 * disc2 / 100;
    result.Val3 = result.Val2 - result.Val2 * disc3 / 100;
    result.TotalPercent = base > 0 ? 100 - result.Val3 * 100 / base : previousTotal;
    return result;
}

bool CascadeStartsFromStoredSteps(double base, double tempValue, double lineDiscP)
{
    return !Differs(base, tempValue) || lineDiscP > 0;
}

double PaymentValueFromCurrency(double currValue, double rate)
{
    return currValue / (IsZero(rate) ? 1 : rate);
}

TPaymentSums SumPayments(std::span<const double> values)
{
    TPaymentSums sums;
    for (const double value : values) {
        sums.Paid += value;
        // Payments of 50 and -20 give Paid 30 and Refunds -20, from which PayRefund reports 20 and
        // PayTotal 50.
        if (value < 0)
            sums.Refunds += value;
    }
    return sums;
}

double PaymentRest(double gross, double headerDisc, double paid)
{
    return gross - headerDisc - paid;
}

bool IsOverPayment(double rowValue, double paymentsSum, double rowValueBefore, double gross)
{
    // The sum of payments still holds the row's old amount, so that is taken out. With a gross of
    // 100 and payments of 80, raising a row from 20 to 50 exceeds the gross by 10.
    return SignWithTolerance(rowValue + paymentsSum - rowValueBefore - gross) > 0;
}

QString DocumentBarcode(qint64 rcId, qint64 workstationPosition)
{
    // Position 1 and document 42 give "R99999999900000042". An id of more than eight digits is
    // written in full, which makes the barcode longer.
    const qint64 prefix = std::llabs(1000000000LL - workstationPosition);
    return QStringLiteral("R") + QString::number(prefix) + QStringLiteral("%1").arg(rcId, 8, 10, QLatin1Char('0'));
}
