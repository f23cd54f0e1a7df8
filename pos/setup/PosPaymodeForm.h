#pragma once

#include <framework/recordforms/DPForm.h>

#include <memory>

class QCheckBox;
class TDataSet;
class TFIBDataSet;
class TFormLists;

// "Τρόποι Είσπραξης POS": the pay modes of the point of sale (pay kinds with
// PK_TYPE 2) beside the record of the selected one. The three boxes are not
// bound: the over-payment box is bit 0 of PM_FLAG (saving keeps that bit
// alone), the card-terminal and pre-loading boxes are PM_ENABLEPOS and
// PM_PRELOADED and show, and are stored, only for the card pay kind 42. A code
// that a supplier pay mode (PK_TYPE 1) uses is refused; mode 1 is never deleted.
class TPOSPaymodeForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    // The pay kind of card payments, the one the card-terminal boxes belong to.
    static constexpr int CardPayKind = 42;

    explicit TPOSPaymodeForm(QWidget *parent = nullptr);
    ~TPOSPaymodeForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Shows the card-terminal boxes for the card pay kind only.
    void UpdateCardBoxes();

    TFIBDataSet *PaymodeFDS;
    TDataSet *PayKindFDS;
    TDataSet *CurrencyFDS;
    TDataSet *CarrierFDS;
    QCheckBox *ChkOverPay;
    QCheckBox *ChkEnablePos;
    QCheckBox *ChkPreloaded;

protected:
    void FormCreate() override;

private:
    bool CardPayMode() const;
    void BoxClicked();
    // False, after the message, when a supplier pay mode has the record's code.
    bool CodeFree();

    std::unique_ptr<TFormLists> m_lists;
};
