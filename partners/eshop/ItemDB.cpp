/*
 * Brings the item master in line with an item read from the shop. StoreItem drives the work: it
 * looks the item up by code, inserts it or updates it when a field differs, and then does the same
 * for the price row, which it looks up by barcode. The item comes first because the price row
 * stores its IT_ID. Rows that already match are not written, so their update times stay as they
 * were.
 */
#include "ItemDB.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>

#include <QDateTime>
#include <QVariantMap>

// The fields of an ITEM row that StoreItem compares. The numeric columns stay QVariant so that
// NULL can still be told from 0.
struct TItemDB::TStoredItem
{
    int Id = 0;
    QString Desc, Desc2, Active;
    QVariant VatId, ItemType;
};

// The ITEMPRICE counterpart of TStoredItem. ItemId and Price are also QVariant, because a NULL
// there must count as a difference.
struct TItemDB::TStoredPrice
{
    QVariant ItemId;
    QString Desc, Desc2, VatCode, Active;
    QVariant Price, ItemType;
};

// Matches by code, so a code without an item changes no row and gives no sign of it. The result of
// Write is not passed on; a refusal shows only in LastError.
void TItemDB::SetEshopId(const QString &code, int id)
{
    Write(QStringLiteral("UPDATE ITEM SET ESHOP_ID =:ESHOP_ID WHERE IT_CODE=:IT_CODE"),
          {{QStringLiteral("ESHOP_ID"), id}, {QStringLiteral("IT_CODE"), code}});
}

// Leaves stored untouched and returns false when no row has the code. If several rows matched,
// only the first would be read.
bool TItemDB::LoadItem(const QString &code, TStoredItem &stored)
{
    auto query = fb::SelectRows(Transaction(),
        QStringLiteral("SELECT IT_ID, IT_DESC,IT_DESC2, VAT_ID, IT_ACTIVE, ESHOP_ID, ITT_ID  FROM ITEM WHERE IT_CODE=:CODE"),
        {{QStringLiteral("CODE"), code}});
    if (!query->next())
        return false;
    stored.Id = int(query->asInt64(0));
    stored.Desc = query->asString(1);
    stored.Desc2 = query->asString(2);
    stored.VatId = query->value(3);
    stored.Active = query->asString(4);
    // Fields are read by position in the SELECT list. Index 5 is ESHOP_ID, which is not needed
    // here, so ITT_ID is at 6; a change to the column list must be carried over to these numbers.
    stored.ItemType = query->value(6);
    return true;
}

bool TItemDB::LoadItemPrice(const QString &barcode, TStoredPrice &stored)
{
    auto query = fb::SelectRows(Transaction(),
        QStringLiteral("SELECT IT_ID, IT_DESC, IT_DESC2, IP_PRICE, VAT_CODE, IP_ACTIVE, ITT_ID FROM ITEMPRICE "
                       "WHERE IT_BARCODE=:CODE"),
        {{QStringLiteral("CODE"), barcode}});
    if (!query->next())
        return false;
    stored.ItemId = query->value(0);
    stored.Desc = query->asString(1);
    stored.Desc2 = query->asString(2);
    stored.Price = query->value(3);
    stored.VatCode = query->asString(4);
    stored.Active = query->asString(5);
    stored.ItemType = query->value(6);
    return true;
}

int TItemDB::GetItemId(const QString &code)
{
    const QVariant id = fb::SelectValue(Transaction(), QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE=:IT_CODE"),
                                        {{QStringLiteral("IT_CODE"), code}});
    // toInt would turn a missing id into 0, and price rows would then point to item 0; throwing
    // stops StoreItem before it writes one.
    if (!id.isValid() || id.isNull())
        throw EConvertError(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    return id.toInt();
}

// The generator assigns IT_ID inside the statement, so the new id is not known here and StoreItem
// reads it back with GetItemId.
void TItemDB::InsertItem(const EShop::TItemRec &item)
{
    // Taken once so that the insertion date and the record date of a new row are identical.
    const QDateTime now = QDateTime::currentDateTime();
    Write(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2,  IT_INSDATE, REC_DATE, VAT_ID, ITT_ID, "
                         "IT_ACTIVE, ESHOP_ID)VALUES (GEN_ID(ITEM_SEQ, 1), :IT_CODE, :IT_DESC, :IT_DESC2,  :IT_INSDATE, "
                         ":REC_DATE, :VAT_ID, :ITT_ID, :IT_ACTIVE,:ESHOP_ID) "),
          {{QStringLiteral("IT_CODE"), item.Code}, {QStringLiteral("IT_DESC"), item.Desc},
           {QStringLiteral("IT_DESC2"), item.Desc2}, {QStringLiteral("IT_INSDATE"), now},
           {QStringLiteral("REC_DATE"), now}, {QStringLiteral("VAT_ID"), item.VatId},
           {QStringLiteral("ITT_ID"), item.ItemType}, {QStringLiteral("IT_ACTIVE"), item.Active},
           {QStringLiteral("ESHOP_ID"), item.EshopId}});
}

// Leaves IT_INSDATE and ESHOP_ID alone: the first belongs to the insertion, and the second is
// changed on an existing item only by SetEshopId.
void TItemDB::UpdateItem(const EShop::TItemRec &item)
{
    Write(QStringLiteral("UPDATE ITEM SET IT_DESC =:IT_DESC, IT_DESC2 =:IT_DESC2, REC_DATE =:REC_DATE, VAT_ID =:VAT_ID, "
                         "IT_ACTIVE =:IT_ACTIVE, ITT_ID =:ITT_ID WHERE IT_CODE=:IT_CODE"),
          {{QStringLiteral("IT_CODE"), item.Code}, {QStringLiteral("IT_DESC"), item.Desc},
           {QStringLiteral("IT_DESC2"), item.Desc2}, {QStringLiteral("REC_DATE"), QDateTime::currentDateTime()},
           {QStringLiteral("VAT_ID"), item.VatId}, {QStringLiteral("IT_ACTIVE"), item.Active},
           {QStringLiteral("ITT_ID"), item.ItemType}});
}

// Needs item.ItemId to be set already, since it becomes the IT_ID that ties the price to its item.
// IP_UPDATETYPE is 8 for an inserted row and 7 for an updated one.
void TItemDB::InsertItemPrice(const EShop::TItemRec &item)
{
    const QDateTime now = QDateTime::currentDateTime();
    Write(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE, IP_DATEVALID1, "
                         "IP_UPDATETIME, IP_UPDATETYPE, IT_ID, IP_POINT, IP_ACTIVE, ITT_ID ) VALUES (GEN_ID(ITEMPRICE_SEQ, 1), "
                         ":IT_BARCODE, :IT_DESC, :IT_DESC2, :VAT_CODE, :IP_PRICE, :IP_DATEVALID1, :IP_UPDATETIME, "
                         ":IP_UPDATETYPE, :IT_ID, :IP_POINT, :IP_ACTIVE, :ITT_ID) "),
          {{QStringLiteral("IT_BARCODE"), item.Barcode}, {QStringLiteral("IT_DESC"), item.Desc},
           {QStringLiteral("IT_DESC2"), item.Desc2}, {QStringLiteral("VAT_CODE"), item.VatCode},
           {QStringLiteral("IP_PRICE"), item.Price}, {QStringLiteral("IP_DATEVALID1"), now},
           {QStringLiteral("IP_UPDATETIME"), now}, {QStringLiteral("IP_UPDATETYPE"), 8},
           {QStringLiteral("IT_ID"), item.ItemId}, {QStringLiteral("IP_POINT"), item.Points},
           {QStringLiteral("IP_ACTIVE"), item.Active}, {QStringLiteral("ITT_ID"), item.ItemType}});
}

// Finds the row by barcode and writes IT_ID as well, so a price row that belonged to another item
// is moved to this one. IP_DATEVALID1 keeps the value from the insertion.
void TItemDB::UpdateItemPrice(const EShop::TItemRec &item)
{
    Write(QStringLiteral("UPDATE ITEMPRICE SET IT_ID =:IT_ID, IT_DESC =:IT_DESC, IT_DESC2 =:IT_DESC2, VAT_CODE =:VAT_CODE, "
                         "IP_PRICE =:IP_PRICE, IP_UPDATETIME =:IP_UPDATETIME, IP_UPDATETYPE =:IP_UPDATETYPE, "
                         "IP_POINT =:IP_POINT, IP_ACTIVE =:IP_ACTIVE, ITT_ID =:ITT_ID WHERE IT_BARCODE=:IT_BARCODE "),
          {{QStringLiteral("IT_BARCODE"), item.Barcode}, {QStringLiteral("IT_DESC"), item.Desc},
           {QStringLiteral("IT_DESC2"), item.Desc2}, {QStringLiteral("VAT_CODE"), item.VatCode},
           {QStringLiteral("IP_PRICE"), item.Price}, {QStringLiteral("IP_UPDATETIME"), QDateTime::currentDateTime()},
           {QStringLiteral("IP_UPDATETYPE"), 7}, {QStringLiteral("IT_ID"), item.ItemId},
           {QStringLiteral("IP_POINT"), item.Points}, {QStringLiteral("IP_ACTIVE"), item.Active},
           {QStringLiteral("ITT_ID"), item.ItemType}});
}

namespace ItemDBCompare {

bool DiffersInt(const QVariant &stored, int value)
{
    // NULL is tested first because toInt would read it as 0: a stored NULL against the value 0
    // counts as different, so the row gets a real 0.
    return stored.isNull() || stored.toInt() != value;
}

} // namespace ItemDBCompare

// Besides writing, it fills item.ItemId for the caller. A refused write does not stop it, whereas
// a failing read or a missing id leaves by exception, with earlier writes still uncommitted.
void TItemDB::StoreItem(EShop::TItemRec &item)
{
    using ItemDBCompare::DiffersInt;
    TStoredItem stored;
    TStoredPrice price;
    if (LoadItem(item.Code, stored)) {
        if (stored.Desc != item.Desc || stored.Desc2 != item.Desc2 || stored.Active != item.Active
            || DiffersInt(stored.VatId, item.VatId) || DiffersInt(stored.ItemType, item.ItemType))
            UpdateItem(item);
        // Must precede the price check, which compares ItemId with the stored one and may write
        // it.
        item.ItemId = stored.Id;
        if (LoadItemPrice(item.Barcode, price)) {
            if (price.Desc != item.Desc || price.Desc2 != item.Desc2 || price.Active != item.Active
                || price.VatCode != item.VatCode || DiffersInt(price.ItemId, item.ItemId)
                || DiffersInt(price.ItemType, item.ItemType) || price.Price.isNull()
                || price.Price.toDouble() != item.Price)
                UpdateItemPrice(item);
        } else {
            item.ItemId = GetItemId(item.Code);
            InsertItemPrice(item);
        }
        return;
    }
    InsertItem(item);
    // Reads back the id the generator gave. If the insert was refused there is no row to read, and
    // GetItemId throws before any price is written.
    item.ItemId = GetItemId(item.Code);
    if (LoadItemPrice(item.Barcode, price)) {
        if (price.Desc != item.Desc || price.Desc2 != item.Desc2 || price.Active != item.Active
            || price.VatCode != item.VatCode || DiffersInt(price.ItemType, item.ItemType) || price.Price.isNull()
            || price.Price.toDouble() != item.Price)
            UpdateItemPrice(item);
    } else {
        InsertItemPrice(item);
    }
}
