/*
 * Carries an item's values into its ITEMPRICE rows. The values are read once into a
 * TItemPriceValues; SyncPriceRow then compares the current row with them, edits it where it
 * differs or has gaps, and posts it. SyncPriceRows does this for an open set whose kind the caller
 * knows, while PropagateItemPrices reads item and rows from the database and works out each row's
 * kind itself. Rows that need nothing are not edited, so their change date stays as it was.
 */
#include "ItemPriceSync.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/db/fbtransaction.h>

namespace {

QVariant ValueOf(const TDataSet &dataSet, const QString &name)
{
    return dataSet.FieldByName(name).Value();
}

// Null counts as 0, so a null and a stored 0 compare as equal and do not cause a rewrite.
int IntegerOf(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}

double FloatOf(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

bool IsNull(const TDataSet &dataSet, const QString &name)
{
    return dataSet.FieldByName(name).IsNull();
}

void Set(TDataSet &dataSet, const QString &name, const QVariant &value)
{
    dataSet.FieldByName(name).SetValue(value);
}

} // namespace

// The record must carry VT_CODE besides the ITEM columns. The values are held apart from the
// dataset, so it may move on while the rows are written.
TItemPriceValues ItemPriceValuesOf(const TDataSet &item)
{
    TItemPriceValues values;
    values.Desc = ValueOf(item, QStringLiteral("IT_DESC"));
    values.DpNo = ValueOf(item, QStringLiteral("DP_NO"));
    values.IggId = ValueOf(item, QStringLiteral("IGG_ID"));
    values.IttId = ValueOf(item, QStringLiteral("ITT_ID"));
    values.LinkCode = ValueOf(item, QStringLiteral("IT_LINKCODE"));
    values.LinkCodeQuant = ValueOf(item, QStringLiteral("IT_LINKCODEQUANT"));
    values.FixQuant = ValueOf(item, QStringLiteral("IT_FIXQUANT"));
    values.StickerPrice = ValueOf(item, QStringLiteral("IT_STICKERPRICE"));
    values.StickerMode = ValueOf(item, QStringLiteral("IT_STICKERMODE"));
    values.VatCode = ValueOf(item, QStringLiteral("VT_CODE"));
    values.Active = ValueOf(item, QStringLiteral("IT_ACTIVE"));
    return values;
}

TPriceRowKind PriceRowKindOf(const TDataSet &row)
{
    // The price list is tested before the end date: a row with ACC_PRICEID 1 and an end date is a
    // customer price, not an offer. A null price list counts as 0 and falls through to the date
    // test.
    if (IntegerOf(ValueOf(row, QStringLiteral("ACC_PRICEID"))) > 0)
        return TPriceRowKind::CustomerPrice;
    if (!IsNull(row, QStringLiteral("IP_DATEVALID2")))
        return TPriceRowKind::Offer;
    return TPriceRowKind::Barcode;
}

bool PriceRowOutOfStep(const TDataSet &row, const TItemPriceValues &item)
{
    const auto text = [&row](const char *name) { return ValueOf(row, QString::fromLatin1(name)).toString(); };
    const auto integer
        = [&row](const char *name) { return IntegerOf(ValueOf(row, QString::fromLatin1(name))); };
    const auto real = [&row](const char *name) { return FloatOf(ValueOf(row, QString::fromLatin1(name))); };
    // Texts are compared as strings, where null equals empty, and numbers with null as 0. IT_DESC2
    // is not compared with the item; it only has to hold something other than spaces.
    return text("IT_DESC") != item.Desc.toString() || text("IT_DESC2").trimmed().isEmpty()
        || integer("DP_NO") != IntegerOf(item.DpNo) || integer("IGG_ID") != IntegerOf(item.IggId)
        || integer("ITT_ID") != IntegerOf(item.IttId) || text("IT_LINKCODE") != item.LinkCode.toString()
        || real("IT_LINKCODEQUANT") != FloatOf(item.LinkCodeQuant)
        || real("IT_FIXQUANT") != FloatOf(item.FixQuant)
        || real("IT_STICKERPRICE") != FloatOf(item.StickerPrice)
        || text("IT_STICKERMODE") != item.StickerMode.toString()
        || text("VAT_CODE") != item.VatCode.toString() || text("IP_ACTIVE") != item.Active.toString();
}

bool SyncPriceRow(TDataSet &rows, TPriceRowKind kind, const TItemPriceValues &item, bool barcodeVatMode,
    const QDateTime &workingDate)
{
    const bool outOfStep = PriceRowOutOfStep(rows, item);
    const bool noChangeMark
        = IsNull(rows, QStringLiteral("IP_UPDATETIME")) || IsNull(rows, QStringLiteral("IP_UPDATETYPE"));
    const bool gaps = noChangeMark || IsNull(rows, QStringLiteral("IP_POINT"))
        || IsNull(rows, QStringLiteral("ACC_PRICEID"));
    // A customer price is rewritten for a missing change date or change kind, but not for missing
    // points or price list alone; those are filled only when it is rewritten anyway.
    if (!outOfStep && !(kind == TPriceRowKind::CustomerPrice ? noChangeMark : gaps))
        return false;
    // A row already in edit or insert keeps its pending changes and is posted with them below.
    if (rows.State() != dsEdit && rows.State() != dsInsert)
        rows.Edit();
    if (outOfStep) {
        const QString vatCode = QStringLiteral("VAT_CODE");
        const QString dpNo = QStringLiteral("DP_NO");
        // With barcodeVatMode a barcode row keeps its own VAT code and department and takes the
        // item's only where they are null; offers and customer prices keep theirs untouched.
        // Without the mode every kind takes the item's.
        if (kind == TPriceRowKind::Barcode && barcodeVatMode) {
            if (IsNull(rows, vatCode))
                Set(rows, vatCode, item.VatCode);
            if (IsNull(rows, dpNo))
                Set(rows, dpNo, item.DpNo);
        } else if (!barcodeVatMode) {
            Set(rows, vatCode, item.VatCode);
            Set(rows, dpNo, item.DpNo);
        }
        Set(rows, QStringLiteral("IGG_ID"), item.IggId);
        Set(rows, QStringLiteral("IT_DESC"), item.Desc);
        Set(rows, QStringLiteral("ITT_ID"), item.IttId);
        Set(rows, QStringLiteral("IT_LINKCODE"), item.LinkCode);
        Set(rows, QStringLiteral("IT_LINKCODEQUANT"), item.LinkCodeQuant);
        Set(rows, QStringLiteral("IT_FIXQUANT"), item.FixQuant);
        Set(rows, QStringLiteral("IT_STICKERPRICE"), item.StickerPrice);
        Set(rows, QStringLiteral("IT_STICKERMODE"), item.StickerMode);
        Set(rows, QStringLiteral("IP_ACTIVE"), item.Active);
        // Runs after IT_DESC is set, so a blank short description receives the new description and
        // not the old one.
        if (ValueOf(rows, QStringLiteral("IT_DESC2")).toString().trimmed().isEmpty())
            Set(rows, QStringLiteral("IT_DESC2"), ValueOf(rows, QStringLiteral("IT_DESC")));
        // Differing item values count as a change and overwrite an existing change date; the lines
        // below fill empty fields only. A row rewritten just for null IP_POINT keeps its date.
        Set(rows, QStringLiteral("IP_UPDATETIME"), workingDate);
        Set(rows, QStringLiteral("IP_UPDATETYPE"), 0);
    }
    // NotePriceChange empties this field after a price change, and the working date comes in here.
    if (IsNull(rows, QStringLiteral("IP_UPDATETIME")))
        Set(rows, QStringLiteral("IP_UPDATETIME"), workingDate);
    if (IsNull(rows, QStringLiteral("IP_UPDATETYPE")))
        Set(rows, QStringLiteral("IP_UPDATETYPE"), 0);
    if (IsNull(rows, QStringLiteral("IP_POINT")))
        Set(rows, QStringLiteral("IP_POINT"), 0);
    if (IsNull(rows, QStringLiteral("ACC_PRICEID")))
        Set(rows, QStringLiteral("ACC_PRICEID"), kind == TPriceRowKind::CustomerPrice ? 1 : 0);
    rows.Post();
    return true;
}

// The given kind is applied to every row without a check, so the set must hold rows of that kind
// only.
int SyncPriceRows(TDataSet &rows, TPriceRowKind kind, const TItemPriceValues &item, bool barcodeVatMode,
    const QDateTime &workingDate)
{
    int rewritten = 0;
    for (rows.First(); !rows.Eof(); rows.Next())
        rewritten += SyncPriceRow(rows, kind, item, barcodeVatMode, workingDate) ? 1 : 0;
    return rewritten;
}

int PropagateItemPrices(
    fb::Transaction &transaction, int itemId, bool barcodeVatMode, const QDateTime &workingDate)
{
    // Declared before the datasets, so both are destroyed before the guard on a return or a throw.
    fb::TransactionGuard guard(transaction);
    TFIBDataSet item;
    item.SetDatabase(transaction.connection());
    item.SetTransaction(&transaction);
    // The outer join still returns an item without a VAT category, with VT_CODE null.
    item.SetSelectSQL(
        QStringLiteral("SELECT IT.*, V.VAT_CODE AS VT_CODE FROM ITEM IT "
                       "LEFT OUTER JOIN VAT V ON V.VAT_ID = IT.VAT_ID WHERE IT.IT_ID = :IT_ID"));
    item.ParamByName(QStringLiteral("IT_ID")).SetAsInteger(itemId);
    item.Open();
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (item.IsEmpty())
        return 0;
    const TItemPriceValues values = ItemPriceValuesOf(item);

    TFIBDataSet rows;
    rows.SetDatabase(transaction.connection());
    rows.SetTransaction(&transaction);
    rows.SetSelectSQL(
        QStringLiteral("SELECT * FROM ITEMPRICE WHERE IT_ID = :IT_ID ORDER BY IT_BARCODE, IP_DATEVALID1"));
    // Lists every column SyncPriceRow may set; a column added there must be added here or its
    // change is not stored. Prices and validity dates are left out.
    rows.SetModifySQL(QStringLiteral(
        "UPDATE ITEMPRICE SET IT_DESC = :IT_DESC, IT_DESC2 = :IT_DESC2, VAT_CODE = :VAT_CODE, DP_NO = "
        ":DP_NO, "
        "ITT_ID = :ITT_ID, IGG_ID = :IGG_ID, IT_LINKCODE = :IT_LINKCODE, IT_LINKCODEQUANT = "
        ":IT_LINKCODEQUANT, "
        "IT_FIXQUANT = :IT_FIXQUANT, IT_STICKERPRICE = :IT_STICKERPRICE, IT_STICKERMODE = :IT_STICKERMODE, "
        "IP_ACTIVE = :IP_ACTIVE, IP_POINT = :IP_POINT, ACC_PRICEID = :ACC_PRICEID, IP_UPDATETIME = "
        ":IP_UPDATETIME, "
        "IP_UPDATETYPE = :IP_UPDATETYPE WHERE IP_ID = :OLD_IP_ID"));
    rows.ParamByName(QStringLiteral("IT_ID")).SetAsInteger(itemId);
    rows.Open();
    int rewritten = 0;
    // One pass over the rows per kind gives the order. A sync never changes a row's kind, since a
    // null price list becomes 0 and the end date is not touched, so no row is handled in two
    // passes.
    for (const TPriceRowKind kind :
        { TPriceRowKind::Barcode, TPriceRowKind::Offer, TPriceRowKind::CustomerPrice })
        for (rows.First(); !rows.Eof(); rows.Next())
            if (PriceRowKindOf(rows) == kind)
                rewritten += SyncPriceRow(rows, kind, values, barcodeVatMode, workingDate) ? 1 : 0;
    guard.commit();
    return rewritten;
}
