#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>
#include <QVariant>

#include <set>

class QLabel;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TField;

namespace fb {
class Transaction;
}

// What the payment window says of a typed pay-mode code that no mode of the document's
// pay-kind type (PK_TYPE) holds: the mode of another kind it names, or that no mode has it.
QString PayModeCodeRefusal(fb::Transaction &transaction, int code, int payKindType);

// What the payment dialog needs of the document form that owns the payment rows.
class TPaymentOwner
{
public:
    virtual ~TPaymentOwner() = default;
    // The payment rows and the header with DOC_PAYMENT, DOC_PAYTOTAL, DOC_PAYREFUND.
    virtual TDataSource *PaymentSource() const = 0;
    virtual TDataSource *HeaderSource() const = 0;
    // Strict payment: the series' DS_FLAG bit 6.
    virtual bool StrictPayment() const = 0;
    // The sum of the posted payments (paid) and the gross of the lines before the header discount.
    virtual double PaymentsPaid() const = 0;
    virtual double LinesGross() const = 0;
    // The form fills a new payment row itself (its proposal): no mode check then.
    virtual bool FillingPaymentRow() const = 0;
    virtual void RefreshPayments(int mode) = 0;
    // The transaction the bank cards are read on (the payment rows' own).
    virtual fb::Transaction &PaymentTransaction() const = 0;
    // The working date of the program; cards that expired before it are refused.
    virtual QDate PaymentWorkingDate() const;
};

// TDocPaymentForm, "Ανάλυση Πληρωμής": the payment rows of a document in a grid,
// with the footer of the owner's sums. Choosing a payment mode refuses an
// over-payment on a strict-payment series, opens the card dialog for card modes
// and clears the card data of other rows.
class TDocPaymentForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TDocPaymentForm(TPaymentOwner &owner, QWidget *parent = nullptr);
    ~TDocPaymentForm() override;

    // Read-only columns never; while PT_CURRVALUE is Null only it; while PM_ID is
    // Null only PT_CURRVALUE, PM_CODE and PM_DESC.
    virtual bool CanEnterColumn(int column) const;

    TDBGrid *GridPayments;
    TDBEdit *EdtPayment;
    TDBEdit *EdtPayTotal;
    TDBEdit *EdtPayRefund;

    // Deletes the current payment row; the cursor goes to the first column of the row it lands on.
    void MenuDeleteDetailClick();
    // Escape in the grid puts the row being typed back (a new one dropped, an edited one
    // restored); with nothing to put back it passes the focus on as in any dialog.
    void DoEscape() override;
    // Opens the card dialog; replaceable for tests (returns the modal result).
    virtual int RunCardDialog(TDataSet &payments);
    // Leaving the dialog leaves the grid: the open cell is taken (a refused value keeps the
    // dialog open), a row without kind is dropped, an edited one summed.
    void done(int result) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void PaymentDataChange(TField *field);
    void PaymentModeChosen();
    void GridPaymentsExit();
    // The cursor to its row's first column (the first it may enter).
    void SelectFirstColumn();
    void GridPaymentsColEnter(int row, int column);
    void DataSetBeforeScroll();
    TDataSet &Payments() const;

    TPaymentOwner &m_owner;
    bool m_modePending = false;
    // The row whose mode was chosen, for the queued step that finishes it.
    QVariant m_modeRowKey;
    double m_valueBefore = 0;   // the row's PT_VALUE before this edit
    int m_lastRow = -1;
    int m_lastColumn = -1;
    std::set<int> m_tried;      // columns tried in one chain of automatic moves
    bool m_moving = false;
};
