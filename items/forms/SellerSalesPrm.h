#pragma once

#include <framework/recordforms/PForm.h>

class TDBLookupComboBox;

// "Παράμετροι Πωλήσεων Πωλητών": which item feature table (1 to 4) carries the
// sellers' commissions per group (SELLERSALES_GROUP).
class TSellerSalesPrmFrm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TSellerSalesPrmFrm(QWidget *parent = nullptr);
    ~TSellerSalesPrmFrm() override;

    void LoadParams() override;
    void SaveParams() override;

    TFIBDataSet *GroupFDS;
    TDBLookupComboBox *GroupCombo;

protected:
    void FormCreate() override;
};
