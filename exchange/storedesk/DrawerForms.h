#pragma once

#include <documents/forms/ReceiptForm.h>
#include <framework/recordforms/DPForm.h>
#include <framework/recordforms/PForm.h>

#include <memory>

class QCheckBox;
class TFIBDataSet;
class TFormLists;

// "Καταθέσεις Μετρητών (Συρτάρι)": cash put into a drawer, a payment document of type 5.
class TShifrsForm final : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TShifrsForm(QWidget *parent = nullptr);

protected:
    void ApplyTypeTexts() override;
};

// "Αναλήψεις Μετρητών (Συρτάρι)": cash taken out of a drawer, a payment document of type 6.
class TReceiptForm1 final : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TReceiptForm1(QWidget *parent = nullptr);

protected:
    void ApplyTypeTexts() override;
};

// "Αναλήψεις/Καταθέσεις Συρταριού": the pay modes of drawer movements (PAYMODE
// rows of the pay kinds 1 to 4) with code, description and drawer movement.
class TPayModeShiftForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPayModeShiftForm(QWidget *parent = nullptr);
    ~TPayModeShiftForm() override;

    TFIBDataSet *PayModeFDS;
    TDataSet *PayKinds;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
};

// "Βάρδιες": the shift settings the sales window obeys (SHIFTS_ENABLED,
// SHIFTS_CASH_LIMIT, SHIFTS_CASH_OPEN of APPINFO).
class TShistsParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TShistsParamForm(QWidget *parent = nullptr);
    ~TShistsParamForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // "Ενεργοποίηση" clicked: the record is modified.
    void ChkEnabledClick();

    QCheckBox *ChkEnabled;
};
