#pragma once

#include "itemform_fixture.h"

#include <items/forms/ItemSidePage.h>

#include <QDate>

#include <memory>

class TFIBDataSet;

// The item fixture with what the stock views of an item read: the fiscal year 2025
// (id 25, the current one) with its twelve months (FP_ID 2501..2512, type 1) and
// four quarters (2521..2524, type 2), a supplier (ACC_ID 501, "Προμηθευτής Α"),
// document kinds with a series each (purchase 901 "ΑΓ", sales 902 "ΠΩ", production
// 909 "ΠΡ", stock 911 "ΑΠ", stock count 211 "ΚΑ") and a side-page context over ITEM
// and ITEMPRICE.
class ItemStockViewTest : public ItemFormTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An item with one price row (IP_ID = 10 x id, barcode "B" + id).
    static void addStockItem(int id);
    // A document (id, kind = its series, numbered number) with one line of the item
    // (id, line kind = the document's kind).
    static void addMovement(int id, int item, int kind, const QDate &date, int state, const QString &number,
                            double quantity, double value);
    // An ITEMPTOTAL row of the item's price row.
    static void addTotal(int item, int type, int period, int warehouse, double q1, double q2, double v1 = 0,
                         double v2 = 0);

    // Opens ITEM and ITEMPRICE with the item with this id current.
    void showItem(int itemId);

    TFIBDataSet *items = nullptr;
    TFIBDataSet *prices = nullptr;
    TItemSideContext context;

private:
    std::unique_ptr<QObject> m_owner;
    int m_fiscalYear = 0;
};
