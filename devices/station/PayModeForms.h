#pragma once

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/DPForm.h>

#include <QStringList>

class QCheckBox;
class QComboBox;
class TFIBDataSet;

// The PAYMODE columns a pay-mode window writes besides its key PM_ID.
QStringList PayModeColumns();

// "Τρόποι Πληρωμής": the payment modes (PAYMODE) with their pay kind, currency,
// data request, accounting codes, POS boxes and myDATA payment method. Mode 1
// cannot be deleted.
class TPaymodeForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPaymodeForm(QWidget *parent = nullptr);
    ~TPaymodeForm() override;

    void LoadParams() override;
    void SaveParams() override;

    TFIBDataSet *PayModeFDS;
    // "Δυνατότητα υπέρβασης πληρωτέου": bit 0 of PM_FLAG.
    QCheckBox *OverpayBox;
    // "Δυνατότητα σύνδεσης με POS" and "Δυνατότητα προφόρτωσης", hidden while the record is edited.
    QCheckBox *EnablePosBox;
    QCheckBox *PreloadedBox;
    QComboBox *PayKindList;
    QComboBox *CurrencyList;
    QComboBox *RequestList;
    QComboBox *MyDataList;

protected:
    void FormCreate() override;

private:
    void fillList(QComboBox *list, const QString &sql, bool withCode);
    void boxClicked();
};

// "Τραπεζικές Κάρτες": the bank cards, recognised by the mask of their number.
class TCreditCardForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TCreditCardForm(QWidget *parent = nullptr);
    ~TCreditCardForm() override;
};

// "Χαρτονιμίσματα - Κέρματα": the notes and coins of the cash count.
class TCoinForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TCoinForm(QWidget *parent = nullptr);
    ~TCoinForm() override;
};

// "Άγνωστα είδη": the unknown bar codes the stations scanned, listed, shown and deleted.
class TPosItemUnKnownForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TPosItemUnKnownForm(QWidget *parent = nullptr);
    ~TPosItemUnKnownForm() override;

    TFIBDataSet *UnknownFDS;
};
