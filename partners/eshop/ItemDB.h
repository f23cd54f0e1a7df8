#pragma once

#include "EShopStore.h"

#include <QString>

namespace EShop {

// An item coming from the e-shop (its own namespace: the sales engine has a
// TItemRec of its own).
struct TItemRec
{
    int ItemId = -1;   // IT_ID of the price row, filled by the store
    int EshopId = 0;   // ITEM.ESHOP_ID of a new item
    QString Code;      // ITEM.IT_CODE
    QString Barcode;   // ITEMPRICE.IT_BARCODE
    QString Desc;
    QString Desc2;
    double Price = 0;
    int VatId = 0;
    QString VatCode;
    int Points = 0;
    QString Active;    // IT_ACTIVE and IP_ACTIVE ("A")
    int ItemType = 0;  // ITT_ID
};

} // namespace EShop

// Writes the items read from the e-shop into the item master and marks items as
// published, on a transaction of its own that only Commit makes final. Writes
// that fail are skipped; reads raise.
class TItemDB final : public TEShopStore
{
public:
    using TEShopStore::TEShopStore;

    // ITEM.ESHOP_ID of the item with that code.
    void SetEshopId(const QString &code, int id);
    // Inserts or updates the item and its price row (found by barcode alone).
    void StoreItem(EShop::TItemRec &item);
private:
    struct TStoredItem;
    struct TStoredPrice;
    bool LoadItem(const QString &code, TStoredItem &stored);
    bool LoadItemPrice(const QString &barcode, TStoredPrice &stored);
    int GetItemId(const QString &code);
    void InsertItem(const EShop::TItemRec &item);
    void UpdateItem(const EShop::TItemRec &item);
    void InsertItemPrice(const EShop::TItemRec &item);
    void UpdateItemPrice(const EShop::TItemRec &item);
};
