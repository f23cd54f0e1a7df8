/*
 * Moves the purchase settings between the APPINFO store and one struct, and builds the text of the
 * two price formulas. Each recalculation mode is stored as one small integer, which FromBits and
 * Bits convert in both directions. Loading masks two retail options by the retail switch and
 * saving compares them with it, so the two functions must change together.
 */
#include "PurchaseParams.h"

#include "ParamFlags.h"

#include <core/data/AppInfo.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TPurchasePrmForm", text);
}

// The discount and margin pieces both formulas share.
QString formulaMiddle(const TRecalcMode &mode)
{
    QString text;
    if (mode.LineDiscount)
        text += tr("-Έκπτ.Είδους");
    if (mode.TotalDiscount)
        text += tr("-Έκπτ.Συνόλων");
    // Closes the bracket that both callers open before the purchase price. With Mark% 20 and a
    // cost of 80, the first form gives 80 x 100/80 = 100 and the second 80 x 120/100 = 96.
    text += mode.MarkupOnPrice ? tr(")x 100/(100-Mark%) ") : tr(")x (100+Mark%)/100 ");
    return text;
}

} // namespace

TRecalcMode TRecalcMode::FromBits(int bits)
{
    // Higher bits are dropped: 13 (8 + 4 + 1) sets the margin on price and the line discount, and
    // Bits then returns 5.
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

int TRecalcMode::Bits() const
{
    return (MarkupOnPrice ? 1 : 0) + (TotalDiscount ? 2 : 0) + (LineDiscount ? 4 : 0);
}

TPurchaseParams LoadPurchaseParams()
{
    TPurchaseParams params;
    params.DocSeries = GetAppInfoInt(QStringLiteral("PURCHASE_DOCSERIES"), -1);
    params.Supplier = GetAppInfoValue(QStringLiteral("PURCHASE_SUPPLIER"), QString());
    params.ShowFinancial = ReadFlag(QStringLiteral("SHOW_RECALC_FINANCIAL"), QStringLiteral("F"));
    params.RetailRecalc = ReadFlag(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QStringLiteral("T"));
    params.Retail = TRecalcMode::FromBits(GetAppInfoInt(QStringLiteral("PURCHASE_RECALCMODE"), 2));
    // RetailRecalc must already be read here, since it masks this option and the next.
    params.PrintLabel = ReadFlag(QStringLiteral("PURCHASE_PRINTLABEL"), QStringLiteral("T")) && params.RetailRecalc;
    params.CustPrices = ReadFlag(QStringLiteral("PURCHASE_CUSTPRICES"), QStringLiteral("T")) && params.RetailRecalc;
    params.WholesaleRecalc = ReadFlag(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), QStringLiteral("T"));
    params.Wholesale = TRecalcMode::FromBits(GetAppInfoInt(QStringLiteral("PURCHASE_WHRECALCMODE"), 2));
    return params;
}

void SavePurchaseParams(const TPurchaseParams &params)
{
    SetAppInfoInt(QStringLiteral("PURCHASE_DOCSERIES"), params.DocSeries);
    SetAppInfoValue(QStringLiteral("PURCHASE_SUPPLIER"), params.Supplier);
    SetAppInfoValue(QStringLiteral("SHOW_RECALC_FINANCIAL"), FlagText(params.ShowFinancial));
    SetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), FlagText(params.RetailRecalc));
    SetAppInfoInt(QStringLiteral("PURCHASE_RECALCMODE"), params.Retail.Bits());
    // With retail off the option loads as false, and saving false against false stores "T", so it
    // is ticked again once retail is switched on.
    SetAppInfoValue(QStringLiteral("PURCHASE_PRINTLABEL"), FlagText(params.PrintLabel == params.RetailRecalc));
    SetAppInfoValue(QStringLiteral("PURCHASE_CUSTPRICES"), FlagText(params.CustPrices == params.RetailRecalc));
    SetAppInfoValue(QStringLiteral("PURCHASE_WHRECALCSALEPRICES"), FlagText(params.WholesaleRecalc));
    SetAppInfoInt(QStringLiteral("PURCHASE_WHRECALCMODE"), params.Wholesale.Bits());
}

QString RetailRecalcFormula(bool on, const TRecalcMode &mode)
{
    if (!on)
        return {};
    return tr("Λ.Τιμή=(Τ.Αγοράς") + formulaMiddle(mode) + tr("x (100+ΦΠΑ%)/100 + Πάγιο κόστος");
}

QString WholesaleRecalcFormula(bool on, const TRecalcMode &mode)
{
    if (!on)
        return {};
    return tr("X.Τιμή=(Τ.Αγοράς") + formulaMiddle(mode) + tr(" + Πάγιο κόστος");
}
