#pragma once

#include "ItemSidePage.h"

#include <functional>
#include <memory>

class QLineEdit;
class T_GenBase;
class TDataSource;
class TDBGrid;
class TField;

namespace fb {
class Transaction;
}

// The recipe of a composed item: its ITEMCOMPONENT rows with each component's
// average purchase price of the current fiscal year and the cost of its
// quantity, and the total cost of the recipe. Rows are written and committed as
// soon as they are posted or deleted; the component is chosen by code or
// description through the item window's look-up.
class TItemComponentsPage final : public TItemSidePage
{
    Q_OBJECT
public:
    explicit TItemComponentsPage(const TItemSideContext &context, QWidget *parent = nullptr);
    ~TItemComponentsPage() override;

    // Closes the rows; the total shows 0 until the page is shown again.
    void ItemChanged() override;
    // Reads the rows of the current item and their total cost.
    void PageShown() override;

    // The sum of IT_COST over the rows read.
    double TotalCost() const { return m_total; }
    // Opens the current row's component in an item window of its own (modal).
    void ComponentGridDblClick();

    // ITEMCOMPONENT rows of the item with the component's IT_CODE, IT_DESC and
    // IT_ABUYPRICE, and IT_COST = IC_QUANT x IT_ABUYPRICE.
    TFIBDataSet *ComponentFDS;
    // The items a component is chosen from: IT_ID as IT_ID2, IT_CODE, IT_DESC.
    TFIBDataSet *ComponentLookupFDS;
    TDBGrid *ComponentGrid;
    QLineEdit *TotalCostEdt;
    // Opens an item window on a condition with a right id; the item window by default.
    std::function<void(const QString &condition, int rightId)> OpenItem;

private:
    void DeclareFields();
    void HookLookup(TField &field);
    T_GenBase *Controller() const;
    // The item record must be in edit for a component row to change.
    void BeginRowChange();
    void RowStored();
    void ReadRows();
    void ShowTotal();

    std::unique_ptr<fb::Transaction> m_transaction;
    TDataSource *m_source;
    double m_total = 0;
};
