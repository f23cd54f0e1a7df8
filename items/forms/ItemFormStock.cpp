/*
 * Shows an item's stock as a grid of colours and sizes. BuildStockMatrix ties the stock query and
 * the item's price rows to RemainCDS, and ReadStockRows runs that query for the current item and
 * fiscal year. The matrix must be built first, since ReadStockRows uses the set it creates.
 */
#include "ItemForm.h"

#include "ItemFormControls.h"

#include <items/variants/TCSDataSet.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/data/DataMod.h>
#include <core/settings/MainState.h>

#include <QDate>

namespace {

QString Trimmed(TDataSet &row, const char *name)
{
    return row.FieldByName(QLatin1String(name)).AsString().trimmed();
}

} // namespace

void TItemForm::BuildStockMatrix()
{
    // Quantities are summed per barcode, colour and size: rows with ITL_Q1 10 and ITL_Q2 4 add 6.
    ItemPRemainFDS = NewListSet(
        this, QStringLiteral("ItemPRemainFDS"),
        QStringLiteral("SELECT IP.IT_ID, IP.IT_BARCODE, IP.IP_COLOR, IP.IP_SIZE, SUM(T.ITL_Q1 - T.ITL_Q2) AS Q "
                       "FROM ITEMPTOTAL T JOIN ITEMPRICE IP ON IP.IP_ID = T.IP_ID "
                       "JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID "
                       "WHERE IP.IT_ID = :IT_ID AND T.ITL_TYPE IN (0, 1) AND FP.FY_ID = :FY_ID AND FP.FP_TYPE = 1 "
                       "GROUP BY IP.IT_ID, IP.IT_BARCODE, IP.IP_COLOR, IP.IP_SIZE"));
    ItemPRemainFDS->SetTag(-1);
    auto *stockSource = new TDataSource(this);
    stockSource->SetDataSet(ItemPRemainFDS);

    RemainCDS = new TCSDataSet(this);
    RemainCDS->SetDataType(ftFloat);
    RemainCDS->SetDataDisplayFormat(QStringLiteral("#"));
    RemainCDS->SetEditmode(TCsEditMode::editNone);
    RemainCDS->SetMaxSize(TCSDataSet::MaxColumns);
    RemainCDS->SetUnknownSizes(TUnknownSizes::atLeft);
    RemainCDS->SetTransaction(&DataMod->IBTransaction);
    RemainCDS->SetItemDataSource(&MasterSource());
    RemainCDS->SetDataSource(stockSource);
    RemainCDS->SetDetailDataSource(ItemPriceSource);
    // Barcode rows give the cells their keys (value 2); the stock rows give the quantities.
    RemainCDS->OnGetData = [this](TDataSet &row, TCSRowData &data) {
        data.Color = Trimmed(row, "IP_COLOR");
        data.Size = Trimmed(row, "IP_SIZE");
        data.Barcode = Trimmed(row, "IT_BARCODE");
        // Both kinds of row arrive here and are told apart by the address of their set; only price
        // rows have IP_PRICE and IP_ID.
        if (&row == ItemPriceFDS) {
            data.Price = row.FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
            data.DetailId = data.DataId = row.FieldByName(QStringLiteral("IP_ID")).AsInteger();
            data.Value = 2;
        } else {
            data.Value = row.FieldByName(QStringLiteral("Q")).AsFloat();
        }
    };
    RemainCDS->OnValidRecord = [this](TDataSet &row) {
        if (&row != ItemPriceFDS)
            return true;
        // A price row without a start date, or starting tomorrow, is skipped; one starting today
        // counts.
        const QDate from = row.FieldByName(QStringLiteral("IP_DATEVALID1")).AsDate();
        return from.isValid() && from <= QDate::currentDate();
    };
    // Called last, once the sources and both handlers are in place.
    RemainCDS->Loaded();
}

void TItemForm::ReadStockRows()
{
    ItemPRemainFDS->Close();
    const TField &item = ItemFDS->FieldByName(QStringLiteral("IT_ID"));
    // A record with no id yet asks for item -1 instead of passing NULL.
    ItemPRemainFDS->ParamByName(QStringLiteral("IT_ID")).SetValue(item.IsNull() ? QVariant(-1) : item.Value());
    ItemPRemainFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(MainState().FiscalYearId);
    ItemPRemainFDS->Open();
}
