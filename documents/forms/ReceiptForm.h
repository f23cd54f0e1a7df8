#pragma once

#include "DocForm.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class TDBLookupComboBox;
class TFormRegistry;

// The form of the documents made of payment rows instead of item lines: customer
// receipts, supplier payments, expenses and incomes. The detail grid holds the
// document's PAYMENT rows; the header's value is their sum, kept in the net
// column of VAT slot 5. A row takes its amount in the payment mode's currency and
// its value at the currency's rate; a row without a payment mode gets the first
// mode of the form's kind, and choosing a card mode that asks for card data opens
// the card dialog.
class TReceiptForm : public TDocForm
{
    Q_OBJECT
public:
    // docType: 3 supplier payments, 4 customer receipts, 7 expenses, 8 incomes (5, 6 the cash
    // drawer). massRows: the rows also carry a document number, a party and a reason of their own.
    explicit TReceiptForm(int docType, bool massRows = false, QWidget *parent = nullptr);
    ~TReceiptForm() override;

    void RecalcTotals(int mode, bool full) override;
    void CalcLineFields(int mode) override;
    bool CanEnterDetailColumn(int column) override;
    void DocumentChanged() override;
    void DetailCalcFields(TDataSet &detail) override;
    void DoEscape() override;

    // The sum of PT_VALUE of the last full totals pass.
    double DocumentTotal() const { return m_total; }
    bool MassRows() const { return m_massRows; }

    // The card dialog on the current payment row (a card mode that asks for card data);
    // true when its data were accepted (the card dialog; replaceable for tests).
    std::function<bool(TReceiptForm &form)> CardDialog;

    TFIBDataSet *PaymentFDS;
    TDataSet *BankFDS;
    TDBLookupComboBox *CashBox;
    TDBLookupComboBox *SellerBox;
    QLabel *CashLabel;
    QLabel *SellerLabel;
    QLabel *DelivLabel;
    TDBEdit *EdDelivCode;
    TDBEdit *EdDelivName;

protected:
    void FormCreate() override;
    void FormShow() override;
    // The payment column's title and the caption by the form's type.
    virtual void ApplyTypeTexts();

private:
    void DeclarePayments();
    void BuildReceiptHeader();
    void DefaultValues(TDataSet &row);
    void PaymentFieldChanged(TField *field);
    void PaymentModeChosen();
    // Refuses a typed pay-mode code that no mode of the form's side has, naming what it is.
    void CheckPaymentModeCode(TField &code);
    void TakePaymentMode();
    void PropagateDate();
    void PaymentAfterPost();
    // The lines are left (the focus went elsewhere in the window, or the document is saved):
    // the row being typed is posted (dropped without a kind) and the totals recounted; false
    // when the row's post was refused (its message shown).
    bool LeaveRows();
    void PaymentAfterDelete();
    // The header's total from the rows as they stand, the one being typed included, without
    // moving through them: what the window shows as due is what its rows add up to.
    void ShowRowsTotal();
    bool Editing() const;

    bool m_massRows;
    double m_total = 0;
    bool m_totalsRunning = false;
    bool m_afterPostRunning = false;
    bool m_dateRunning = false;
    bool m_modePending = false;
    // The row whose mode was chosen, for the queued step that finishes it.
    QVariant m_modeRowKey;
    bool m_settingMode = false;
    TFormAction::TDataSetEvent m_baseDefaults;
    // The key of the row added last while the cursor has not left it and its mode's code is
    // still the one the window proposed (Escape drops it).
    QVariant m_typedRowKey;
    bool m_proposingMode = false;
};

// "Πληρωμές": supplier payments.
class TReceiptSupplierForm : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TReceiptSupplierForm(QWidget *parent = nullptr);
};

// "Εισπράξεις": customer receipts.
class TReceiptCustomerForm : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TReceiptCustomerForm(QWidget *parent = nullptr);
};

// "Έσοδα": incomes.
class TIncomeForm : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TIncomeForm(QWidget *parent = nullptr);
};

// "Δαπάνες / Έξοδα": expenses, with the VAT analysis of series that ask for it, the
// series' second payment mode and the notice of the account's balance.
class TExpenseForm : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TExpenseForm(QWidget *parent = nullptr);

    void DocumentChanged() override;
    // "Ανάλυση ΦΠΑ": the VAT analysis of the header's slots; on OK the value becomes net + VAT.
    void VatBtnClick();
    // The VAT analysis dialog on the header (editable net and VAT columns); true on OK
    // (replaceable for tests).
    std::function<bool(TExpenseForm &form)> VatDialog;
    QPushButton *VatBtn;

private:
    void UpdateVatButton();
    void SeriesPaymentMode();
    void AccountBalanceNotice();
    bool m_vatRunning = false;
    int m_lastSeries = -1;
    int m_lastAccount = -1;
};

// The mass receipts and payments: every row of the grid becomes a receipt (or
// payment) of its own when OK is pressed; the window itself is never saved.
class TMassReceiptForm : public TReceiptForm
{
    Q_OBJECT
public:
    explicit TMassReceiptForm(int docType, QWidget *parent = nullptr);

    // "Να γίνει η εισαγωγή των παρ/κών;": on Yes every row is saved as a document of its own,
    // in order. A row that fails stops the run: it is named (to the user; an unattended run only
    // keeps it in LastFailure), and the rows saved before it are taken out of the grid so that a
    // second run does not save them again. A row whose pay-mode code is no mode of this side fails.
    void RunMassEntry();
    // How many documents the last run saved.
    int SavedCount() const { return m_saved; }
    // The message of the row that stopped the last run; empty when every row was saved.
    QString LastFailure() const { return m_failure; }

    // The document window of one row (replaceable for tests).
    std::function<TReceiptForm *()> CreateRowForm;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Saves the current row as a document; empty on success, else why not.
    QString SaveRow();
    int m_saved = 0;
    QString m_failure;
};

// "Μαζικές εισπράξεις".
class TReceiptCustomerForm1 final : public TMassReceiptForm
{
    Q_OBJECT
public:
    explicit TReceiptCustomerForm1(QWidget *parent = nullptr);
};

// "Μαζικές Πληρωμές".
class TReceiptSupplierForm1 final : public TMassReceiptForm
{
    Q_OBJECT
public:
    explicit TReceiptSupplierForm1(QWidget *parent = nullptr);
};

// Registers the receipt, payment, expense, income and mass windows.
void RegisterReceiptForms(TFormRegistry &registry);
