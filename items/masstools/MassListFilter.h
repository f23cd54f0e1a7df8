#pragma once

#include <QString>

#include <array>

// What the filters of the mass price and item windows hold: the typed ranges and
// description, and the codes chosen in the drop-downs (empty when none).
struct TMassListFilter
{
    QString Code1;
    QString Code2;
    QString Barcode1;
    QString Barcode2;
    QString Description;
    std::array<QString, 4> FeatureCodes;  // IF_CODE of features 1 to 4
    QString VatCode;
    QString DepartmentNo;
    QString ItemTypeId;                    // only the item window offers it
    QString PriceListId;                   // CP_ID; empty: rows outside every price list

    // Nothing typed and nothing chosen: OK is refused unless the list was imported.
    bool IsEmpty() const;
};

// The condition of the price-row list: code and barcode ranges, description,
// features, VAT code, department, item type (when withItemType) and the price
// list, in that order, joined with " AND ". Every typed value goes in quoted; "*"
// is the wildcard. Never empty: without a chosen price list it holds
// "(IP.ACC_PRICEID IS NULL OR IP.ACC_PRICEID = 0)".
QString MassListCondition(const TMassListFilter &filter, bool withItemType);

// The price-row list of the mass sale-price change, plain or with the average and
// last purchase prices of the fiscal year :FYID (cost variant), with "/*FLT1*/".
QString MassPriceListSql(bool withCosts);
// The price-row list of the mass item change, with the item type's description.
QString MassItemListSql();
// The condition that leaves the list empty and ready for typing.
QString EmptyMassListCondition();
// The look-up list of typed and imported rows: every price row of a barcode
// (allRows) or only the one valid today, with "/*FLT1*/" for the looked-up key;
// it carries the VAT rate of the row's code for the formulas.
QString MassLookupListSql(bool allRows);
