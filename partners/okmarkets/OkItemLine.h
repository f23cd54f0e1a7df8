#pragma once

#include <QString>

#include <optional>

// The settings of the item import (APPINFO OK_*, defaults of the bridge parameters).
struct TOkItemSettings
{
    bool UpdateProspectusPrices = true; // OK_UPDATE_PROSPECTUS_PRICES
    bool UpdateInstorePrices = true;    // OK_UPDATE_INSTORE_PRICES
    bool UpdatePrices = true;           // OK_UPDATE_PRICES
    bool RefreshDesc = false;           // OK_REFRESH_DESC
    bool Replace2129 = false;           // OK_REPLACE_2129
    bool UpdatePlu = false;             // OK_UPDATE_PLU
    bool CheckBarcode = true;           // OK_CHECK_BARCODE
    QString ShopNo;                     // OK_SHOPNO
    int GroupId = -1;                   // OK_GLID
    std::optional<int> SupplierId;      // ACC_ID of the supplier OK_SUPP_CODE, none when unknown

    // Reads the keys through the APPINFO getters (creating missing rows) and the
    // supplier account on the main transaction.
    static TOkItemSettings Load();
};

// One line of the chain's item file, decoded. Prices in currency units.
struct TOkItemLine
{
    int PriceKind = 0; // 1 in-store offer, 2 leaflet offer, else normal
    QString RawBarcode;
    QString Barcode;
    QString ItemCode;
    QString Desc;  // "*" made "#"
    QString Desc2; // "*" removed
    double Price = 0;
    double RefPrice = 0;
    double UnitPrice1 = 0;
    double UnitPrice2 = 0;
    QString VatCategory; // chain code, position 118
    int VatId = 0;
    QString VatCode;
    QString UnitCode; // stock unit code, position 171
    int StockUnitId = -1;
    QString PriceUnit; // unit of the unit prices, position 174
    QString FeatureCode[3];
    QString FeatureDesc[3];
    std::optional<int> FeatureId[3];
    int GroupId = -1;
    int ItemType = 0; // ITT_ID
    std::optional<int> BarcodeType; // BT_ID
    std::optional<int> ScaleFlag;   // IT_SCALEFLAG
    std::optional<QString> ScalePlu;
    std::optional<int> CompoQuant;
    std::optional<QString> LinkCode;
    std::optional<int> LinkQuant;
    QString Text1; // first unit-price text
    QString Text2; // second unit-price text
    QString MasterBarcode;
    QString LotNo;
    QString Origin;
    QString Variety;
};

// Decodes the fixed positions of a line (steps 1 to 8 and 12 to 14 of the item
// line rules; the VAT, unit and feature maps are the import's). Nothing when the
// line has no final barcode: it is skipped without a message. A line without its
// selling price, with a price that is not digits, with a lot number longer than
// the item's column (25) or with a character the database's code page cannot
// store throws ERefusedField naming the position.
std::optional<TOkItemLine> DecodeItemLine(const QString &line, const TOkItemSettings &settings);

// A unit price as the item's unit-price text: "1,50/" + unit, empty for 0.
QString OkUnitPriceText(double price, const QString &unit);

// The field of a fixed-position line: length characters from position (from 1),
// trimmed; empty beyond the end of the line.
QString OkLineField(const QString &line, int position, int length);
