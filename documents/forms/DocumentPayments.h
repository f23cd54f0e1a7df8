#pragma once

class TDataSet;
class TDocumentForm;
class TField;

// The payments of a document entry form (PaymentFDS over PAYMENT): a new row's defaults and
// the proposal of what is still to pay, the sums paid and refunded written into the header,
// the card dialog after a card mode chosen on a row, and the payment analysis of the save.
// The form holds one and hands it the payment dataset's events; what it keeps (the sums,
// whether the rows are analysed, whether a row is being filled or the dialog is open) is
// its own and read through the calls below.
class TDocumentPayments
{
public:
    explicit TDocumentPayments(TDocumentForm &form);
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

    TDocumentForm &m_form;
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
