#pragma once

#include <QDateTime>
#include <QString>

// The exchange records a connector fills on import and reads on export. Short
// texts keep at most the length given beside them.

// One item (item, price and supplier-price imports; the item export).
struct TRemoteItemRecord
{
    QString Code;             // 25, IT_CODE
    QString Barcode;          // 25, IT_BARCODE
    QString Description;      // 39, IT_DESC
    double RetailPrice = 0;   // IP_PRICE
    double RetailPrice1 = 0;  // IP_PRICE1
    double WholesalePrice = 0; // IP_WHPRICE
    double SuggestedPrice = 0; // IT_SUGGPRICE
    QString VatCode;          // 3, VAT_CODE
    QString SupplierItemCode; // 25, IT_SUPCODE
    double Markup = 0;        // IT_MARKUP
    QString UnitCode;         // 3, IT_UNITCODE
    int Points = 0;           // IP_POINT
    int WeighMode = 0;        // IT_WGTM
    int BarcodeType = 0;      // BT_ID
    int ItemType = 0;         // ITT_ID
    QString Description2;     // 39, Smile item file only
    QString Sector, Rayon, Family, Subfamily; // 11 each
    QString Class5;           // 11, Smile item file only
    QString SmileText1;       // 4
    QString Revision;         // 10, IT_REVISION
    int SmileNumber1 = 0;
    QString SmileText2;       // 24
    QString SmileText3;       // 3
    QString TypeCode;         // 3, IT_TYPE
    QString SmileText4;       // 3
    QString SupplierCode;     // 15, IT_supplier / ACC_CODE
    int SmileNumber2 = 0;
    QString ParentCode;       // 12, IT_PARENT
    QString SmileText5;       // 3
    int SmileNumber3 = 0;
    QString SmileText6;       // 2
    QString StockUnitCode;    // 2, SU_CODE
    QString SmileText7;       // 2
    double LotSize = 0;       // IT_LOTSIZE
    double SmileAmount = 0;
    QString Active;           // 1, IT_ACTIVE
    QString SmileText8;       // 12
    QDateTime InsertDate;     // IT_INSDATE
    QDateTime RecordDate;     // REC_DATE on export
    QDateTime PriceDate;      // Smile price file
    QDateTime SupplierPriceDate; // IT_SUPLDATE
    double SupplierPrice = 0; // IT_SUPPRICE
    QString LinkCode;         // 15, IT_LINKCODE
    double FixQuantity = 0;   // IT_FIXQUANT
    double StickerPrice = 0;  // IT_STICKERPRICE
    QString SizeTableCode;    // 3, SZ_CODE
    QString Size;             // 5, IT_SIZE
    QString Colour;           // 7, IT_COLOR
    int Department = 0;       // DP_NO
    QDateTime PriceValidFrom; // IP_DATEVALID1
    double NetCost = 0;       // IT_NETCOST
    double IvRatio = 0;       // IT_IVRATIO
    QString VCode;            // any length, IT_VCODE
};

// One customer or supplier.
struct TRemoteCustomerRecord
{
    QString Code;      // 15, ACC_CODE
    QString TaxId;     // 15, ACC_AFM
    QString Name;      // 39, ACC_NAME
    QString Address1;  // 23, ACC_ADDR1
    QString Address2;  // 23, ACC_ADDR2
    QString Phone1;    // 15, ACC_PHONE1
    QString Phone2;    // 15, ACC_PHONE2
    QString Zip;       // 7, ACC_ZIP
    QString Area;      // 19, ACC_AREA
    QString Job;       // 19, ACC_JOB
    QString TaxOffice; // 19, ACC_DOY
    int VatStatus = 0;
    int PriceList = 0; // ACC_PRICEID
};

// One item link of the Smile link file.
struct TRemoteItemLinkRecord
{
    QString Code;       // 25
    QString LinkedCode; // 25
    QDateTime Date;
    QString Flag;       // 1
};

// One line of an ERP document (Smile document file).
struct TRemoteDocumentLineRecord
{
    QString SupplierCode; // 25
    QString SeriesCode;   // 5
    QString DocNumber;    // 9
    QDateTime DocDate;
    QDateTime DeliveryDate;
    QString LineCode;     // 15
    double Quantity = 0;
    double DiscountPercent = 0;
    double Price = 0;
    double Amount = 0;

    // Quantity x Price x (1 - DiscountPercent / 100).
    double LineValue() const { return Quantity * Price * (1 - DiscountPercent / 100); }
};
