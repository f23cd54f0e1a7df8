#pragma once

#include <framework/recordforms/PForm.h>

#include <memory>

class TFormLists;
class TVatRefGrid;

// "Παράμετροι E-Shop": the shop's row of ESHOP (page "Γενικά"; the link reads the
// first row, a new one takes its key from ESHOP_SEQ) and the shop's VAT map, the
// VATREF rows of source 101 (page "Αντιστοίχιση ΦΠΑ").
class TEShopForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TEShopForm(QWidget *parent = nullptr);
    ~TEShopForm() override;

    // The VATREF source of the shop's VAT texts.
    static constexpr int VatMapSource = 101;

    // The first ESHOP row into the buffer; an empty buffer without one.
    void LoadParams() override;
    // The buffer over the row it was read from, or a new row when there was none.
    void SaveParams() override;

    class QTabWidget *Pages;
    TVatRefGrid *VatGrid;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
};
