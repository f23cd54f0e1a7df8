/*
 * Holds the rules for editing an item's price rows: start values, price changes, barcode checks, a
 * common price, stock and the step before a delete. Most methods work on the current row of a
 * dataset the caller owns; those that need all rows go through WalkRows, which returns to the row
 * it started from. Several results are picked up elsewhere: the start values decide how
 * PriceRowKindOf classes a row, and a change date emptied by NotePriceChange makes SyncPriceRow
 * fill it.
 */
#include "ItemPrices.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ean/ean.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <cmath>

namespace {

// The columns a new price row copies from the item record.
const char *const CopiedColumns[] = {"IT_ID", "IT_BARCODE", "IT_DESC", "IT_DESC2", "VAT_CODE", "ITT_ID",
                                     "IP_POINT", "DP_NO", "IT_LINKCODE", "IT_LINKCODEQUANT", "IT_FIXQUANT",
                                     "IT_STICKERPRICE", "IT_STICKERMODE", "IGG_ID", "IP_PRICE", "IP_WHPRICE"};

// A column the dataset lacks is skipped, so the same defaults serve row sets with different
// columns.
void SetIfPresent(TDataSet &row, const char *name, const QVariant &value)
{
    if (TField *field = row.FindField(QLatin1String(name)))
        field->SetValue(value);
}

// Accepts ASCII 0 to 9 only, not digits of other scripts, and refuses an empty text.
bool IsDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Visits every row from the first, then returns to the row that was current.
template <typename Visit>
void WalkRows(TDataSet &rows, Visit visit)
{
    if (!rows.Active() || rows.IsEmpty())
        return;
    rows.CheckBrowseMode();
    const int current = rows.RecNo();
    rows.DisableControls();
    // Runs after a normal end and after an exception, so controls are enabled again either way.
    // The range test guards against a set that has fewer rows than before.
    auto restore = [&rows, current] {
        if (current > 0 && current <= rows.RecordCount())
            rows.SetRecNo(current);
        rows.EnableControls();
    };
    try {
        // A visit that returns false ends the walk early; one that returns true goes on.
        for (rows.First(); !rows.Eof(); rows.Next())
            if (!visit())
                break;
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace

void SetPriceRowDefaults(TDataSet &row, const TDataSet &item, TPriceRowKind kind, bool barcodeVatMode,
    const TDataSet *barcodeRow, const QDate &today, const QDateTime &workingDate)
{
    // The copy comes first so that the values set below win. With IP_PRICE 2.50 in the item record
    // a barcode row still starts at 0, while an offer or customer price keeps 2.50.
    for (const char *name : CopiedColumns) {
        const TField *from = item.FindField(QLatin1String(name));
        if (from && row.FindField(QLatin1String(name)))
            SetIfPresent(row, name, from->Value());
    }
    SetIfPresent(row, "IP_ACTIVE", QStringLiteral("A"));
    SetIfPresent(row, "IP_DATEVALID1", today);
    SetIfPresent(row, "IP_UPDATETIME", workingDate);
    SetIfPresent(row, "IP_UPDATETYPE", 0);
    switch (kind) {
    case TPriceRowKind::Barcode:
        SetIfPresent(row, "IP_PRICE", 0);
        SetIfPresent(row, "IP_WHPRICE", 0);
        SetIfPresent(row, "IP_INFORM", QStringLiteral("F"));
        SetIfPresent(row, "ACC_PRICEID", 0);
        SetIfPresent(row, "IP_PRICEDATE", workingDate.date());
        break;
    case TPriceRowKind::Offer:
        // The end date is what makes PriceRowKindOf see an offer. Start and end are both today, so
        // the offer lasts one day until someone changes it.
        SetIfPresent(row, "IP_DATEVALID2", today);
        SetIfPresent(row, "ACC_PRICEID", 0);
        SetIfPresent(row, "IP_PRICEDATE", workingDate.date());
        SetIfPresent(row, "IP_INFORM", QStringLiteral("F"));
        break;
    case TPriceRowKind::CustomerPrice:
        // A price list above 0 is what marks the row as a customer price.
        SetIfPresent(row, "ACC_PRICEID", 1);
        break;
    }
    // Must follow the copy, as it replaces the item's VAT code and department. Without a usable
    // barcode row the copied values stay.
    if (kind != TPriceRowKind::Barcode && barcodeVatMode && barcodeRow && barcodeRow->Active()
        && !barcodeRow->IsEmpty()) {
        SetIfPresent(row, "VAT_CODE", barcodeRow->FieldByName(QStringLiteral("VAT_CODE")).Value());
        SetIfPresent(row, "DP_NO", barcodeRow->FieldByName(QStringLiteral("DP_NO")).Value());
    }
}

void NotePriceChange(TDataSet &row, const QDateTime &workingDate)
{
    // An inserted row already got its dates from SetPriceRowDefaults.
    if (row.State() != dsEdit)
        return;
    const TField &price = row.FieldByName(QStringLiteral("IP_PRICE"));
    const QVariant stored = price.OldValue();
    // Two nulls are equal, and null differs from any number, 0 included. Otherwise differences
    // under 0.00005 are ignored: 2.50 to 2.50004 is no change, 2.50 to 2.5001 is.
    const bool same = stored.isNull() == price.IsNull()
                      && (price.IsNull() || std::abs(stored.toDouble() - price.AsFloat()) < 0.00005);
    if (same)
        return;
    row.FieldByName(QStringLiteral("IP_UPDATETIME")).Clear();
    row.FieldByName(QStringLiteral("IP_PRICEDATE")).SetValue(workingDate.date());
}

QString BarcodeConflictMessage(fb::Transaction &transaction, const QVariant &itemId, TDataSet &rows)
{
    QString message;
    // One query serves all rows with new parameters. Rows without a start date do not count, so a
    // row emptied by ClearValidityBeforeDelete no longer holds its barcode.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT FIRST 1 IT.IT_CODE FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                   "WHERE IP.IT_BARCODE = :BARCODE AND IP.IT_ID <> :IT_ID "
                                   "AND IP.IP_DATEVALID1 IS NOT NULL"));
    WalkRows(rows, [&] {
        const QString barcode = rows.FieldByName(QStringLiteral("IT_BARCODE")).AsString();
        if (barcode.isEmpty())
            return true;
        query.setParam(QStringLiteral("BARCODE"), barcode);
        // In SQL a comparison with null is never true, so a null ID would find no conflict at all.
        // With -1 a new item is checked against every stored one.
        query.setParam(QStringLiteral("IT_ID"), itemId.isNull() ? QVariant(-1) : itemId);
        query.execute();
        const bool found = query.next();
        const QString code = found ? query.asString(0) : QString();
        query.close();
        if (!found)
            return true;
        message = QCoreApplication::translate("TItemForm", "To Barcode ") + barcode
                  + QCoreApplication::translate("TItemForm", " είναι ήδη καταχωρημένο (") + code
                  + QStringLiteral(")");
        return false;
    });
    return message;
}

bool PriceRowHasDocumentLines(fb::Transaction &transaction, const QVariant &priceRowId)
{
    if (priceRowId.isNull())
        return false;
    // Only the existence of a line matters, so the first hit is enough and its value is not used.
    return fb::SelectValue(transaction, QStringLiteral("SELECT FIRST 1 IS_ID FROM ITEMSALE WHERE IP_ID = :IP_ID"),
                           {{QStringLiteral("IP_ID"), priceRowId}})
        .isValid();
}

void CheckBarcodeChange(fb::Transaction &transaction, const TDataSet &row)
{
    if (PriceRowHasDocumentLines(transaction, row.FieldByName(QStringLiteral("IP_ID")).Value()))
        ShowErrorAbort(QCoreApplication::translate("TItemForm", "Έχει κινηθεί. Δεν μεταβάλεται"));
}

QString CorrectedBarcode(const QString &code)
{
    if (!IsDigits(code))
        return code;
    QString corrected;
    switch (code.size()) {
    case 14:
        // The first digit is set aside and the check digit worked out over the other 13:
        // 51234567890120 becomes 51234567890128. If they cannot be completed, the code comes back
        // as it was.
        corrected = CompleteEanCode(code.mid(1), true);
        return corrected.isEmpty() ? code : code.left(1) + corrected;
    case 12:
    case 13:
        // 123456789012 gains its check digit and becomes 1234567890128.
        corrected = CompleteEanCode(code, true);
        break;
    case 7:
    case 8:
        // 1234567 becomes 12345670.
        corrected = CompleteEanCode(code, false);
        break;
    default:
        return code;
    }
    return corrected.isEmpty() ? code : corrected;
}

TBarcodeMark BarcodeMarkOf(const QString &barcode)
{
    const QString code = barcode.trimmed();
    if (!IsDigits(code))
        return TBarcodeMark::None;
    if (IsValidEanCode(code))
        return TBarcodeMark::Valid;
    // 7 and 12 digits are an EAN-8 and an EAN-13 without their last digit. Every other digit code
    // that fails the test, whatever its length, is marked as wrong: 12345678, for instance, should
    // end in 0.
    return code.size() == 7 || code.size() == 12 ? TBarcodeMark::MissingCheckDigit : TBarcodeMark::WrongCheckDigit;
}

QVariant ApplyCommonPrice(TDataSet &rows)
{
    if (!rows.Active() || rows.IsEmpty())
        return {};
    rows.CheckBrowseMode();
    // The ID and both prices are read before the walk, because the fields follow the current row
    // as it moves.
    const QVariant priceRowId = rows.FieldByName(QStringLiteral("IP_ID")).Value();
    const QVariant price = rows.FieldByName(QStringLiteral("IP_PRICE")).Value();
    const QVariant wholesale = rows.FieldByName(QStringLiteral("IP_WHPRICE")).Value();
    WalkRows(rows, [&] {
        rows.Edit();
        rows.FieldByName(QStringLiteral("IP_PRICE")).SetValue(price);
        rows.FieldByName(QStringLiteral("IP_WHPRICE")).SetValue(wholesale);
        rows.Post();
        return true;
    });
    return priceRowId;
}

double BarcodeStock(fb::Transaction &transaction, const QString &barcode, int fyId)
{
    const QVariant stock = fb::SelectValue(
        transaction,
        QStringLiteral(" SELECT SUM(IPF.IT_REMAIN) AS REMAIN FROM ITEMPRICE IP LEFT OUTER JOIN "
                       "ITEMPFIN(IP.IP_ID, :FID, -1) IPF ON IP.IP_ID=IPF.IT_ID WHERE IP.IT_BARCODE= :BC "
                       "GROUP BY IP.IT_BARCODE"),
        {{QStringLiteral("FID"), fyId}, {QStringLiteral("BC"), barcode}});
    // An unknown barcode gives no row because of the GROUP BY, and rows without stock give a null
    // sum; both count as 0.
    return stock.isNull() || !stock.isValid() ? 0.0 : stock.toDouble();
}

void ClearValidityBeforeDelete(TDataSet &row)
{
    // A row still being inserted is not stored yet, so it has no dates to empty.
    if (row.State() == dsInsert)
        return;
    if (row.State() != dsEdit)
        row.Edit();
    row.FieldByName(QStringLiteral("IP_DATEVALID1")).Clear();
    // The end date is optional because a row set may lack that column, whereas the start date must
    // exist.
    if (TField *end = row.FindField(QStringLiteral("IP_DATEVALID2")))
        end->Clear();
    // Posted here so that the emptied dates are in the row before the caller deletes it.
    row.Post();
}
