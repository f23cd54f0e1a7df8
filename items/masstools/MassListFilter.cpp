/*
 * Builds the SQL text for the mass price and item lists and runs none of it. MassListColumns and
 * MassListJoins are shared by MassPriceListSql and MassItemListSql, which add their own columns
 * and joins between and after them. MassListCondition refers to the aliases those joins define
 * (IT, IP, IF1 to IF4), so renaming one means changing both places. The two lists have no WHERE of
 * their own, so the text put at their marker must bring it, whereas MassLookupListSql already has
 * one.
 */
#include "MassListFilter.h"

#include <core/text/sqlconditions.h>

namespace {

// Stops before FROM so that a list can append columns of its own. The two new prices start as 0,
// cast to NUMERIC(9,4) so that the columns have four decimals rather than an integer type.
const QString MassListColumns = QStringLiteral(
    "SELECT IT.*, IP.*, IF1.IF_CODE AS IF1_CODE, IF1.IF_DESC AS IF1_DESC, IF2.IF_CODE AS IF2_CODE, "
    "IF2.IF_DESC AS IF2_DESC, IF3.IF_CODE AS IF3_CODE, IF3.IF_DESC AS IF3_DESC, IF4.IF_CODE AS IF4_CODE, "
    "IF4.IF_DESC AS IF4_DESC, IFSCALE.IF_CODE AS IF_SCALECODE, IFSCALE.IF_DESC AS IF_SCALEDESC, "
    "SUPPLIER.ACC_CODE, SUPPLIER.ACC_NAME, FACT.ACC_CODE AS FACT_CODE, FACT.ACC_NAME AS FACT_NAME, "
    "CAST(0 AS NUMERIC(9,4)) AS NEWRPRICE, CAST(0 AS NUMERIC(9,4)) AS NEWWHPRICE");

// ITEMPRICE is joined with an outer join, so an item without a price row still appears, with its
// IP columns NULL.
const QString MassListJoins = QStringLiteral(
    " FROM ITEM IT LEFT OUTER JOIN ITEMPRICE IP ON IT.IT_ID = IP.IT_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID "
    "LEFT OUTER JOIN ITEMFEATURE IFSCALE ON IFSCALE.IF_ID = IT.IT_SCALEID "
    "LEFT OUTER JOIN ACCOUNT SUPPLIER ON SUPPLIER.ACC_ID = IT.ACC_ID "
    "LEFT OUTER JOIN ACCOUNT FACT ON FACT.ACC_ID = IT.IT_FACTACCID");

} // namespace

// Text counts as typed even when it is only spaces, since nothing is trimmed here.
bool TMassListFilter::IsEmpty() const
{
    for (const QString &text : {Code1, Code2, Barcode1, Barcode2, Description, VatCode, DepartmentNo, ItemTypeId,
                                PriceListId})
        if (!text.isEmpty())
            return false;
    for (const QString &code : FeatureCodes)
        if (!code.isEmpty())
            return false;
    return true;
}

QString MassListCondition(const TMassListFilter &filter, bool withItemType)
{
    QString condition;
    AddRangeCondition(condition, filter.Code1, filter.Code2, QStringLiteral("IT.IT_CODE"));
    AddRangeCondition(condition, filter.Barcode1, filter.Barcode2, QStringLiteral("IP.IT_BARCODE"));
    AddRangeCondition(condition, filter.Description, QString(), QStringLiteral("IT.IT_DESC"));
    // The chosen code is passed as both ends of the range, so that only that code fits; VAT code,
    // department, item type and price list do the same. Index 0 pairs with alias IF1.
    for (int n = 0; n < 4; ++n)
        AddRangeCondition(condition, filter.FeatureCodes[n], filter.FeatureCodes[n],
                          QStringLiteral("IF%1.IF_CODE").arg(n + 1));
    AddRangeCondition(condition, filter.VatCode, filter.VatCode, QStringLiteral("IP.VAT_CODE"));
    AddRangeCondition(condition, filter.DepartmentNo, filter.DepartmentNo, QStringLiteral("IP.DP_NO"));
    // Without withItemType a filled ItemTypeId is ignored, although IsEmpty still counts it.
    if (withItemType)
        AddRangeCondition(condition, filter.ItemTypeId, filter.ItemTypeId, QStringLiteral("IT.ITT_ID"));
    // The IS NULL part also lets through items without a price row, whose joined ACC_PRICEID is
    // NULL. Choosing a price list drops them.
    if (!filter.PriceListId.isEmpty())
        AddRangeCondition(condition, filter.PriceListId, filter.PriceListId, QStringLiteral("IP.ACC_PRICEID"));
    else
        AddCondition(condition, QStringLiteral(" (IP.ACC_PRICEID IS NULL OR IP.ACC_PRICEID = 0)"));
    return condition;
}

QString MassPriceListSql(bool withCosts)
{
    if (!withCosts)
        return MassListColumns + QStringLiteral(", VAT.*") + MassListJoins
               + QStringLiteral(" LEFT OUTER JOIN VAT ON VAT.VAT_CODE = IP.VAT_CODE /*FLT1*/ /*ORD1*/");
    // ITEMFIN and ITEMFIN2 take IT.IT_ID as input, so they must come after ITEM in the joins. Only
    // this variant has :FYID, which must be bound before it runs.
    return MassListColumns + QStringLiteral(", VAT.*, ITF.IT_ABUYPRICE, ITF2.IT_LBUYPRICE") + MassListJoins
           + QStringLiteral(" LEFT OUTER JOIN VAT ON VAT.VAT_CODE = IP.VAT_CODE "
                            "LEFT OUTER JOIN ITEMFIN(IT.IT_ID, :FYID, -1) ITF ON ITF.IT_ID = IT.IT_ID "
                            "LEFT OUTER JOIN ITEMFIN2(IT.IT_ID, :FYID) ITF2 ON ITF2.IT_ID = IT.IT_ID /*FLT1*/ /*ORD1*/");
}

QString MassItemListSql()
{
    return MassListColumns + QStringLiteral(", ITT.ITT_DESC") + MassListJoins
           + QStringLiteral(" LEFT OUTER JOIN ITEMTYPE ITT ON ITT.ITT_ID = IT.ITT_ID /*FLT1*/ /*ORD1*/");
}

QString EmptyMassListCondition()
{
    // Both bounds are the same text, so only an item with exactly this code could be listed.
    return QStringLiteral("IT.IT_CODE >= '-1e' AND IT.IT_CODE <= '-1e'");
}

QString MassLookupListSql(bool allRows)
{
    // Text put at the marker must end in AND, because a condition always follows it. With allRows
    // that condition is IP.IP_ID = IP.IP_ID, which holds for every row with a key and so filters
    // nothing. The inner join to ITEM means that items without a price row do not appear here.
    return QStringLiteral(
               "SELECT IP.*, IT.*, IF1.IF_DESC AS IF1_DESC, IF2.IF_DESC AS IF2_DESC, IF3.IF_DESC AS IF3_DESC, "
               "IF4.IF_DESC AS IF4_DESC, VAT.VAT_DATA FROM ITEMPRICE IP JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
               "LEFT OUTER JOIN VAT ON VAT.VAT_CODE = IP.VAT_CODE "
               "LEFT OUTER JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID "
               "LEFT OUTER JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID "
               "LEFT OUTER JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID "
               "LEFT OUTER JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID WHERE /*FLT1*/ ")
           + (allRows ? QStringLiteral("IP.IP_ID = IP.IP_ID")
                      : QStringLiteral("IP.IP_ID = (SELECT GP.IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0) GP)"))
           + QStringLiteral(" ORDER BY IP.IT_BARCODE");
}
