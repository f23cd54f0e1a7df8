#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <memory>

class TFIBDataSet;
class TFormLists;
class TVatRefGrid;

// "Παράμετροι E-Shop": the e-shop rows (page "Γενικά") and the shop's VAT map,
// the VATREF rows of source 101 (page "Αντιστοίχιση ΦΠΑ").
class TEShopForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TEShopForm(QWidget *parent = nullptr);
    ~TEShopForm() override;

    // The VATREF source of the shop's VAT texts.
    static constexpr int VatMapSource = 101;

    TFIBDataSet *EShopFDS;
    TVatRefGrid *VatGrid;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
};
