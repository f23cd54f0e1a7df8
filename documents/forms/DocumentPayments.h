#pragma once

#include "DocumentSeriesSettings.h"

#include <QString>

#include <functional>

class TDataSet;
class TField;
class TFIBDataSet;
namespace fb {
class Transaction;
}

// What the payments read of the form that holds them and call on it: the header, the payment
// rows and the pay modes of the form's side, the form's transaction, its type and series, the
// lines' totals, the party's balance, the form's default and cash pay modes, its automation
// (pending, the payment dialog skipped, the recalculation suspended), its questions and
// warnings, the payment and card dialogs, a step queued after the event under way, and the
// form's own dataset handlers switched off during a pass over the rows. The entry form
// implements it; nothing else of the form is within the payments' reach.
class TDocumentPaymentsFace
{
public:
    virtual TDataSet &Header() const = 0;
    virtual TFIBDataSet &PaymentsDataSet() const = 0;
    // The pay modes of the form's side (PM_ID, PK_CC_F, ...).
    virtual TDataSet *PayModeLookup() const = 0;
    virtual fb::Transaction &Transaction() const = 0;
    virtual int DocumentType() const = 0;
    virtual const TDocSeriesSettings &Series() const = 0;
    virtual const TDocTotals &Totals() const = 0;
    virtual double AccountBalance() const = 0;
    virtual int DefaultPayMode() const = 0;
    virtual int CashMode() const = 0;
    virtual bool TakesPayments() const = 0;
    virtual bool Pending() const = 0;
    virtual bool PaymentDialogSkipped() const = 0;
    virtual bool RecalculationSuspended() const = 0;
    virtual void SetRecalculationSuspended(bool on) = 0;
    virtual bool AskYes(const QString &text, bool defaultYes) = 0;
    virtual void Warn(const QString &text) = 0;
    // The dialogs, when the form has them.
    virtual void OpenPaymentDialog() = 0;
    virtual void OpenCardDialog() = 0;
    // step runs once the event under way is over, unless the form is gone by then.
    virtual void QueueStep(std::function<void()> step) = 0;
    virtual bool HandlersOff() const = 0;
    virtual void SetHandlersOff(bool off) = 0;

protected:
    ~TDocumentPaymentsFace() = default;
};

// The payments of a document entry form (PaymentFDS over PAYMENT): a new row's defaults and
// the proposal of what is still to pay, the sums paid and refunded written into the header,
// the card dialog after a card mode chosen on a row, and the payment analysis of the save.
// The form holds one and hands it its face (TDocumentPaymentsFace) and the payment dataset's
// events; what it keeps (the sums, whether the rows are analysed, whether a row is being
// filled or the dialog is open) is its own and read through the calls below.
class TDocumentPayments
{
public:
    explicit TDocumentPayments(TDocumentPaymentsFace &form);
    TDocumentPayments(const TDocumentPayments &) = delete;
    TDocumentPayments &operator=(const TDocumentPayments &) = delete;

    // A new document: nothing paid, nothing analysed.
    void Clear();
    // The rows typed are analysed until what they pay moves, or the series or payment type changes.
    bool PaymentsAnalysed() const { return m_paymentsAnalysed; }
    void SetPaymentsAnalysed(bool on) { m_paymentsAnalysed = on; }
    double Paid() const { return m_paid; }
    double Refunds() const { return m_refunds; }
    // A proposal is filling the row being added.
    bool FillingPaymentRow() const { return m_fillingPayment; }

    // The payment dataset's events.
    void PaymentDefaults(TDataSet &payment);
    void ProposePayment(TDataSet &payment);
    void PaymentBeforePost(TDataSet &payment);
    void PaymentAfterPost();
    void PaymentDataChange(TField *field);
    // mode 0: the row's number; mode 1: the header's party, date, time and till copied into the row.
    void CalcPaymentFields(TDataSet &payment, int mode);

    // The sums paid and refunded (full: counted again over the rows) written into the header;
    // mode 1 copies the header's values into the rows on the way.
    void RecalcPayments(int mode, bool full);
    // The same unless the form's recalculation is suspended.
    void RefreshPayments(int mode);
    void RefreshPaymentTotals();
    // Offers the advance offset, runs the payment dialog (unless the form skips it), warns
    // about a strict-payment mismatch or tells the change; returns the analysed mark.
    bool AnalysePayments(bool force);

private:
    // Shows the payment sums with the payment row being typed counted.
    void ShowTypedPayments();
    void QueueCardDialog();

    TDocumentPaymentsFace &m_form;
    double m_paid = 0;
    double m_refunds = 0;
    bool m_paymentsAnalysed = false;
    bool m_paymentDialogOpen = false;
    bool m_cardDialogPending = false;
    bool m_fillingPayment = false;
    // Re-entry guards of the sums and of a row's post.
    bool m_inAfterPost = false;
    bool m_inSums = false;
};
