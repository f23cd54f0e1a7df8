#pragma once

#include <core/db/fbtransaction.h>
#include <core/forms/ModlFrm.h>

class QProgressBar;
class TVatRateRows;

// "Επανενημέρωση Τιμών - ΦΠΑ": the fixed change of the national rates. Re-prices
// every price row so that it keeps its net value under its category's new rate and
// raises the rates of the VAT table, all in one transaction: the rates change only
// together with the prices. Opened again after the change it has nothing to do.
class TReUpdateItemPriceForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TReUpdateItemPriceForm(QWidget *parent = nullptr);
    ~TReUpdateItemPriceForm() override;

    void BtnOkClick();
    // Every shown new rate equals the old one.
    bool NothingToChange() const { return m_nothing; }

    TVatRateRows *Rates;
    QProgressBar *Gauge;
    fb::Transaction Transaction;

protected:
    void FormCreate() override;

private:
    bool m_nothing = true;
};
