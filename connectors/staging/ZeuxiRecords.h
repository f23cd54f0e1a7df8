/*
 * Carries one staging row at a time between the connector and its callers, as plain value types
 * with no behaviour. The readers unpack a row into a member record that the row handler then looks
 * at, while the insert writers take a filled record by value and buffer it. Numbers start at zero
 * and optionals start empty, so a new record is already a defined blank row.
 */
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The current-row records of the staging connector's readers (texts cut to the
// widths given; an empty optional id is NULL) and the records of its writers.

struct TZStockLinesRec
{
    QDate RegDate;
    QDateTime ReadTime; // the computer's local time when the row was read
    QString DocCode, DocSeries;
    int DocNumber = 0;
    QString FromCode, ToCode, ItemCode, BarCode;
    double Quantity = 0;
};

struct TZItemRec
{
    QString Code, AlternativeCode, Description, Description2, Barcode, MainMU, VATCategory;
    double RetailPrice = 0, Price = 0;
    QString SecondUnitCode;
    double AltMURelation = 0;
    QString Active, SupplierCode, SupplierItemCode;
    double PriceCost = 0;
    QString WeightMU;
    double WeightMURelation = 0;
    int PLU = 0;
    QString FamilyCode, GroupCode, CategoryCode, SubCategoryCode, SubSubCategoryCode, TypeCode, Marketing,
        Characteristic;
    int Points = 0;
    int ItemType = 0;
    QString ReferenceUnitCode;
    double ReferenceUnitRelation = 0;
    // Resolved by the item import before it writes.
    std::optional<int> IT_ID, SU_ID, SU2_ID, SU3_ID, VAT_ID;
    QString VAT_CODE;
    std::optional<int> ACC_ID, IF1_ID, IF2_ID, IF3_ID, IF4_ID, IF9_ID, IF21_ID, IF22_ID, IVR_ID;
};

struct TZFeatureRec
{
    int TableNo = 0;
    QString Code, Description;
};

// Used in both directions: the supplier and customer readers fill it, and InsertCustomer takes it
// for the customer export, so a changed field touches both.
struct TZAccountRec
{
    QString Code, Name, AlternativeName, TaxRegNum;
    int VatFlag = 0;
    QString Address1, Address2, Telephone1, Telephone2, City, PostalCode, District, Region, Country, Mobile, Email,
        GroupCode, TOCode, Proffession;
    int AccountType = 0; // 1 supplier, 2 customer
    // Indexed 0-7, whereas ReadAccountFeatures numbers its tables 1-8.
    std::optional<int> AF_ID[8];
};

struct TZAccountFeatureRec
{
    int TableNo = 0;
    int AccountType = 0;
    QString Code, Description;
};

struct TZDocumentRetailRec
{
    QString SiteCode;
    QDate RegDate;
    int RetailType = 0;
    int LineNumber = 0;
    QString ItemCode;
    double Quantity = 0, NetValue = 0;
    QString VATCategoryCode;
};

// Built by position in places, as in {"NEW", date, "1", 1, 2}, which gives VATValue 1 and NetValue
// 2. Swapping the two doubles would still compile and silently exchange the amounts.
struct TZDocumentRetailZRec
{
    QString SiteCode;
    QDate RegDate;
    QString VatCode;
    double VATValue = 0, NetValue = 0;
};

struct TZDocumentRetailCRec
{
    QString SiteCode;
    QDate RegDate;
    double Value = 0;
    QString PaymentMethodCode;
};

struct TZDocumentTradeRec
{
    QString SiteCode, EntersoftDocType, OrvantaDocCode;
    QDate RegDate;
    QString CustomerCode, PaymentMethodCode;
    // Optional because a document that cancels nothing leaves NULL in the CANCEL_ columns, which
    // is not the same as an empty text.
    std::optional<QString> CancelDocCode, CancelDocNumber;
    std::optional<QDate> CancelDocRegDate;
    int LineNumber = 0;
    QString ItemCode;
    double Quantity = 0, Price = 0, DiscountPerc1 = 0, NetValue = 0;
    QString OrvantaTransDocCode;
};

struct TZDocumentCashRec
{
    QString SiteCode;
    QDate RegDate;
    QString OrvantaDocCode, CustomerCode;
    double TotalAmount = 0;
};

struct TZDocumentStockRec
{
    QString EntersoftDocCode, OrvantaDocCode, EntersoftDocType;
    QDate RegDate;
    QString FromSiteCode, ToSiteCode;
    int LineNumber = 0;
    QString ItemCode;
    double Quantity = 0;
};

struct TZDocumentAdjustRec
{
    QString SiteCode, OrvantaDocCode, EntersoftDocType;
    QDate RegDate;
    // A transformation that makes 2 of I1 from LONGCODE123 has ItemCode LONGCODE123, ItemCodeTo I1
    // and Quantity 2; ItemCode is empty when nothing was consumed.
    QString ItemCode, ItemCodeTo;
    double Quantity = 0;
};

struct TZDocumentRetailStatRec
{
    QString SiteCode;
    QDate RegDate;
    QString CustomerCode;
    int RetailType = 0;
    QString ItemCode;
    double Quantity = 0, NetValue = 0;
};
