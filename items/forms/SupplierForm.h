#pragma once

#include "AccountForm.h"

// "Προμηθευτές": the trading-party window of suppliers.
class TSupplierForm final : public TAccountForm
{
    Q_OBJECT
public:
    explicit TSupplierForm(QWidget *parent = nullptr);

    void FormActionDefaultValues(TDataSet &dataSet) override;
};
