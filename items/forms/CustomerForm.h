#pragma once

#include "AccountForm.h"

class TDBLookupComboBox;

// "Πελάτες": the trading-party window of customers, with their price list, seller,
// distributor, vehicle and floor, and new codes numbered from CUSTOMER_PREFIX.
class TCustomerForm final : public TAccountForm
{
    Q_OBJECT
public:
    explicit TCustomerForm(QWidget *parent = nullptr);
    ~TCustomerForm() override;

    void FormActionDefaultValues(TDataSet &dataSet) override;
    QString CodePrefix() const { return m_prefix; }

    TFIBDataSet *PriceListFDS;
    TFIBDataSet *SellerFDS;
    TFIBDataSet *DeliverFDS;
    TDBLookupComboBox *PriceListCombo;
    TDBLookupComboBox *SellerCombo;
    TDBLookupComboBox *DeliverCombo;

protected:
    void FormCreate() override;
    QString ExtraSelectItems() const override;
    QString ExtraJoins() const override;
    QStringList ExtraColumns() const override;

private:
    QString m_prefix;
};
