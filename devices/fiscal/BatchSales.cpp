/*
 * Turns the host's item rows into what a batch register takes and books a register's sales by
 * department. The driver supplies the VAT conversions, the item record and the look-up event. A
 * table from NewDepartmentSales needs its department rows before sales are added, because
 * AddToDepartmentSales changes existing rows and inserts none. LookupPluCode leaves its answer in
 * the driver's item record, the same record SubtractItemFromDepartment reads.
 */
#include "BatchSales.h"

#include "T_PointOfSalesDM.h"

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/numbers/Rounding.h>

namespace {

QChar firstOrBlank(const QString &text)
{
    return text.isEmpty() ? QChar(u' ') : text.at(0);
}

} // namespace

TBatchItemRow ReadBatchItemRow(const T_PointOfSalesDM &driver, TDataSet &row)
{
    const auto text = [&row](const char *name) { return row.FieldByName(QLatin1String(name)).AsString(); };
    TBatchItemRow item;
    item.ItemType = row.FieldByName(QStringLiteral("ITT_ID")).AsInteger();
    item.Code = text("it_barcode");
    item.Description = text("it_desc2");
    item.Vat = driver.ConvertVatLetter(firstOrBlank(text("vat_code")), u'1');
    item.Price = RoundAmount(row.FieldByName(QStringLiteral("ip_price")).AsFloat());
    item.Department = driver.FindVatDepartment(item.Vat);
    const qint32 itemDepartment = row.FieldByName(QStringLiteral("DP_NO")).AsInteger();
    if (itemDepartment > 0 && text("VAT_CODE") == text("VAT_CODE1"))
        item.Department = itemDepartment;
    return item;
}

bool LookupPluCode(T_PointOfSalesDM &driver, QString code)
{
    for (;; code.prepend(u'0')) {
        TOnlineItemRec item = driver.GetItemRecord();
        // Clears the earlier answer, so a code the handler leaves alone, or a missing handler,
        // counts as not found.
        item.Found = 0;
        driver.SetItemRecord(std::move(item));
        if (const auto &lookup = driver.Events().OnLookupItem)
            lookup(code);
        if (driver.GetItemRecord().Found != 0)
            return true;
        // Checked after the look-up, so a code of four or more characters is asked once as it
        // stands, while "12" is asked up to three times.
        if (code.size() >= 4)
            return false;
    }
}

std::unique_ptr<TdxMemData> NewDepartmentSales()
{
    auto departments = std::make_unique<TdxMemData>();
    departments->AddField(QStringLiteral("DEP_ID"), ftInteger);
    departments->AddField(QStringLiteral("DEP_QUANT"), ftFloat);
    departments->AddField(QStringLiteral("DEP_VALUE"), ftFloat);
    departments->SetSortedField(QStringLiteral("DEP_ID"));
    return departments;
}

void AddToDepartmentSales(const T_PointOfSalesDM &driver, TdxMemData &departments, qint32 department,
    QChar vat, double value, double quantity, QChar departmentVat)
{
    if (department == 0 || vat != departmentVat)
        department = driver.FindVatDepartment(vat);
    if (!departments.Locate(QStringLiteral("DEP_ID"), department))
        return;
    TField &soldQuantity = departments.FieldByName(QStringLiteral("DEP_QUANT"));
    TField &soldValue = departments.FieldByName(QStringLiteral("DEP_VALUE"));
    departments.Edit();
    soldQuantity.SetAsFloat(soldQuantity.AsFloat() + quantity);
    soldValue.SetAsFloat(soldValue.AsFloat() + value);
    departments.Post();
}

void SubtractItemFromDepartment(
    const T_PointOfSalesDM &driver, TdxMemData &departments, double value, double quantity)
{
    const TOnlineItemRec &item = driver.GetItemRecord();
    // Both letters are converted with the same template, so the comparison in AddToDepartmentSales
    // sees categories and not letterings. The negated amounts turn its addition into a
    // subtraction.
    AddToDepartmentSales(driver, departments, item.Department,
        driver.ConvertVatLetter(firstOrBlank(item.VatCode), u'Α'), -value, -quantity,
        driver.ConvertVatLetter(firstOrBlank(item.DeviceVatCode), u'Α'));
}
