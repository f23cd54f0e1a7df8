#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <memory>

class TDataSet;
class TdxMemData;
class T_PointOfSalesDM;

// What the batch-register drivers share when they send the host's items and
// book a register's sales at the host.

// One row of the item transfer's query as a batch register takes it.
struct TBatchItemRow
{
    qint32 ItemType = 0; // ITT_ID
    QString Code; // it_barcode as stored
    QString Description; // it_desc2
    QChar Vat = u' '; // the VAT category as a digit, ' ' when the driver's table lacks it
    double Price = 0; // ip_price rounded to the currency
    // The first department of the VAT category, or the item's own department
    // when its VAT category is that department's (below 1: none).
    qint32 Department = 0;
};

// The row the query stands on: ITT_ID, it_barcode, it_desc2, vat_code, ip_price,
// DP_NO, VAT_CODE and VAT_CODE1.
TBatchItemRow ReadBatchItemRow(const T_PointOfSalesDM &driver, TDataSet &row);

// Asks the host (OnLookupItem) for a PLU code and, while it is not found and
// shorter than four characters, again with one more leading zero: "12",
// "012", "0012". Whether the host found it (ItemRec then holds the item).
bool LookupPluCode(T_PointOfSalesDM &driver, QString code);

// An empty department sales table: DEP_ID, DEP_QUANT, DEP_VALUE, kept in DEP_ID order.
std::unique_ptr<TdxMemData> NewDepartmentSales();

// Adds quantity and value to the row of a department (nothing when it has
// none). When the department is 0 or the item's VAT letter differs from the
// department's, the first department of the item's VAT takes them.
void AddToDepartmentSales(const T_PointOfSalesDM &driver, TdxMemData &departments, qint32 department,
    QChar vat, double value, double quantity, QChar departmentVat);

// Takes what the item of ItemRec sold off its department's row, both VAT
// letters read from ItemRec (a missing one counts as a blank).
void SubtractItemFromDepartment(
    const T_PointOfSalesDM &driver, TdxMemData &departments, double value, double quantity);
