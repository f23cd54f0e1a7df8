#pragma once

#include "PriceListParamForm.h"

// "Παράμετροι προσφορών": the supplier offers download (DISC_*) with the code of
// the supplier whose offers it brings.
class TDiscountParamForm final : public TSupplierDownloadParamForm
{
    Q_OBJECT
public:
    explicit TDiscountParamForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;
};
