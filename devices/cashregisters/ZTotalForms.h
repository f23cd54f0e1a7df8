#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <array>

class TDataSource;
class TDBMemo;
class TFIBDataSet;

// "Ημερήσια Σύνολα - Ζ": the daily Z reports of the cash desks. The VAT of a
// category follows its value at the rate of the category's first VAT row; the
// form's total is net plus VAT.
class TZTotalForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TZTotalForm(QWidget *parent = nullptr);
    ~TZTotalForm() override;

    TFIBDataSet *ZrFDS;
    TFIBDataSet *CashFDS;
    // The rate of each VAT category 1..8, read at creation.
    std::array<double, 9> Rates{};

protected:
    void FormCreate() override;

private:
    void ZrFDSCalcFields();
    void ValueChanged(int category);
};

// "Φορολογικά Στοιχεία Ταμειακού Συστήματος": the fiscal header text of the
// cash registers.
class TFiscalHeaderForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TFiscalHeaderForm(QWidget *parent = nullptr);
    ~TFiscalHeaderForm() override;

    TFIBDataSet *HeaderFDS;
    TDBMemo *Memo;
};
