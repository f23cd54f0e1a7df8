#pragma once

#include <core/db/fbtransaction.h>
#include <core/forms/ModlFrm.h>

class QDateEdit;
class QProgressBar;
class TVatRateRows;

// "Επανενημέρωση ΦΠΑ κινήσεων": writes into the document lines of a date range the
// rate of their VAT code by their account's regime (the normal rate or the
// islands' rate; exempt accounts keep theirs), then records that the job ran
// (VATDATASTOREDONITEMSALE). Runs once and closes.
class TReUpdateVatForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TReUpdateVatForm(QWidget *parent = nullptr);
    ~TReUpdateVatForm() override;

    void BtnOkClick();

    TVatRateRows *Rates;
    QDateEdit *Date1;
    QDateEdit *Date2;
    QProgressBar *Gauge;
    fb::Transaction Transaction;

protected:
    void FormCreate() override;
};
