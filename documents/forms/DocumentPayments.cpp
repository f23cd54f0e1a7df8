/*
 * Keeps the payment rows of a document entry form in step with its header and sums them into the
 * header's payment fields. A new row gets its keys from the header and a proposed pay mode and
 * amount; typed changes are summed at once for display, and a post triggers a full pass that
 * renews the kept sums. AnalysePayments ties these together when the payments are to be settled:
 * it clears or prepares the rows, opens the dialog and compares the result with the payable. Flags
 * guard against re-entry, since writing a field or posting a row can call back into the same
 * methods.
 */
#include "DocumentPayments.h"

#include "DocumentFormParts.h"

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <vector>

using docform::HasRecord;
using docform::InEdit;
using docform::SetIfDiffers;
using docform::Sql;
using docform::TGuard;
using docform::TRowPass;

namespace {

// The payments speak in the words of the entry form.
QString Tr(const char *text)
{
    // The translation context is the entry form's, so the texts are looked up among that form's
    // translations.
    return QCoreApplication::translate("TDocumentForm", text);
}

} // namespace

TDocumentPayments::TDocumentPayments(TDocumentPaymentsFace &form)
    : m_form(form)
{
}

// Forgetting the analysis as well makes the next AnalysePayments start over, not just show the old
// result.
void TDocumentPayments::Clear()
{
    m_paid = 0;
    m_refunds = 0;
    m_paymentsAnalysed = false;
}

// Ties a new payment to the document: a fresh id from the sequence, then the document's id,
// position, date, time and account. Without a header record there is nothing to copy and no
// sequence value is used up.
void TDocumentPayments::PaymentDefaults(TDataSet &payment)
{
    TDataSet &headerRow = m_form.Header();
    if (!HasRecord(headerRow))
        return;
    const auto header = [&headerRow](const char *name) { return headerRow.FieldByName(QLatin1String(name)).Value(); };
    payment.FieldByName(QStringLiteral("PT_ID")).SetAsLargeInt(fb::GeneratorValue(m_form.Transaction(), QStringLiteral("PAYMENT_SEQ")));
    payment.FieldByName(QStringLiteral("RC_ID")).SetValue(header("RC_ID"));
    payment.FieldByName(QStringLiteral("PT_POS")).SetValue(header("RC_POS"));
    payment.FieldByName(QStringLiteral("PT_DATE")).SetValue(header("RC_DATE"));
    payment.FieldByName(QStringLiteral("PT_TIME")).SetValue(header("RC_TIME"));
    payment.FieldByName(QStringLiteral("ACC_ID")).SetValue(header("ACC_ID"));
}

// Mode 0 only numbers the row for display, counting from 1. Otherwise the row takes over the
// account, date, time and position of the header, so payments follow a header changed after they
// were entered.
void TDocumentPayments::CalcPaymentFields(TDataSet &payment, int mode)
{
    if (mode == 0) {
        payment.FieldByName(QStringLiteral("AA")).SetAsInteger(payment.ActiveRow() + 1);
        return;
    }
    if (!HasRecord(m_form.Header()))
        return;
    const bool editing = payment.State() == dsInsert || payment.State() == dsEdit;
    const auto copy = [&](const char *name, const char *headerName) {
        const QVariant value = m_form.Header().FieldByName(QLatin1String(headerName)).Value();
        TField &field = payment.FieldByName(QLatin1String(name));
        // Null or equal values are skipped before Edit is called, so a row that already agrees
        // stays in browse state. RecalcPayments relies on this to post only the rows that changed.
        if (value.isNull() || field.Value() == value)
            return;
        if (!editing)
            payment.Edit();
        field.SetValue(value);
    };
    copy("ACC_ID", "ACC_ID");
    copy("PT_DATE", "RC_DATE");
    copy("PT_TIME", "RC_TIME");
    copy("PT_POS", "RC_POS");
}

// Goes through all rows when full and renews m_paid and m_refunds; without full the header is
// written from the sums of the last pass. Mode 1 also brings the rows in line with the header on
// the way. Nothing happens without a header record or while a pass is already running.
void TDocumentPayments::RecalcPayments(int mode, bool full)
{
    TFIBDataSet *PaymentFDS = &m_form.PaymentsDataSet();
    if (m_inSums || !HasRecord(m_form.Header()))
        return;
    // Edits and posts made during the pass raise the form's own handlers; with this set,
    // PaymentDataChange returns at once and a nested recalculation does nothing.
    const TGuard guard(m_inSums);
    if (full && PaymentFDS->Active()) {
        const TRowPass pass(*PaymentFDS, m_form, true);
        std::vector<double> values;
        PaymentFDS->First();
        while (!PaymentFDS->Eof()) {
            // Rows are changed only while the header itself is being edited, so looking at a
            // stored document leaves its payments untouched.
            if (mode == 1 && InEdit(m_form.Header())) {
                CalcPaymentFields(*PaymentFDS, 1);
                if (PaymentFDS->State() == dsEdit)
                    PaymentFDS->Post();
            }
            values.push_back(PaymentFDS->FieldByName(QStringLiteral("PT_VALUE")).AsFloat());
            PaymentFDS->Next();
        }
        const TPaymentSums sums = SumPayments(values);
        m_paid = sums.Paid;
        m_refunds = sums.Refunds;
    }
    // The header fields are written only in an edit that is already open; the sums in the members
    // are renewed regardless.
    if (InEdit(m_form.Header())) {
        const TPaymentSums sums{m_paid, m_refunds};
        SetIfDiffers(m_form.Header(), "DOC_PAYMENT", sums.Payment());
        SetIfDiffers(m_form.Header(), "DOC_PAYREFUND", sums.PayRefund());
        SetIfDiffers(m_form.Header(), "DOC_PAYTOTAL", sums.PayTotal());
    }
}

// Does nothing while the form suspends recalculation; otherwise makes a full pass in the given
// mode.
void TDocumentPayments::RefreshPayments(int mode)
{
    if (!m_form.RecalculationSuspended())
        RecalcPayments(mode, true);
}

void TDocumentPayments::RefreshPaymentTotals()
{
    if (!m_form.RecalculationSuspended())
        RecalcPayments(0, true);
}

// Fills a row that has no mode yet with a pay mode and the amount still open, for a header being
// inserted only. The row isn't posted here: the caller sees from PM_ID whether a proposal was
// made.
void TDocumentPayments::ProposePayment(TDataSet &payment)
{
    TDataSet *PayModeLookupFDS = m_form.PayModeLookup();
    if (!m_form.Header().Active() || m_form.Header().State() != dsInsert
        || !payment.FieldByName(QStringLiteral("PM_ID")).IsNull())
        return;
    const TDocTotals &totals = m_form.Totals();
    const double rest = PaymentRest(totals.Gross, totals.HeaderDisc, m_paid);
    const bool purchase = m_form.DocumentType() == static_cast<int>(TDocType::Purchases);
    // Nothing is proposed when the rest is zero within tolerance, nor for a purchase whose form
    // has no default pay mode.
    if (SignWithTolerance(rest) == 0 || (purchase && m_form.DefaultPayMode() <= 0))
        return;
    // The earlier state is remembered and restored on every way out, including the early return
    // and an exception, so a caller that had already suspended recalculation finds it still
    // suspended.
    const bool wasSuspended = m_form.RecalculationSuspended();
    m_form.SetRecalculationSuspended(true);
    const auto resume = qScopeGuard([this, wasSuspended] { m_form.SetRecalculationSuspended(wasSuspended); });
    // Writing PM_ID below reaches PaymentDataChange; this flag keeps a proposed card mode from
    // opening the card dialog as if the user had chosen it.
    const QScopedValueRollback<bool> filling(m_fillingPayment, true);
    try {
        // ActiveRow counts from 0: the first row gives 1 and takes the default mode, the second
        // gives 2 and takes the cash mode, as do those after it.
        const int row = payment.ActiveRow() + 1;
        const int code = row <= 1 ? m_form.DefaultPayMode() : m_form.CashMode();
        if (code <= 0 || !PayModeLookupFDS->Locate(QStringLiteral("PM_CODE"), code))
            return;
        payment.FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(code);
        payment.FieldByName(QStringLiteral("PM_ID")).SetValue(PayModeLookupFDS->FieldByName(QStringLiteral("PM_ID")).Value());
        payment.FieldByName(QStringLiteral("PK_ID")).SetValue(PayModeLookupFDS->FieldByName(QStringLiteral("PK_ID")).Value());
        payment.FieldByName(QStringLiteral("PM_DESC")).SetValue(PayModeLookupFDS->FieldByName(QStringLiteral("PM_DESC")).Value());
        const QVariant rate = fb::SelectValue(m_form.Transaction(), Sql("SELECT CUR_BALANCE FROM CURRENCY WHERE CUR_ID = :CUR_ID"),
                                              {{QStringLiteral("CUR_ID"), PayModeLookupFDS->FieldByName(QStringLiteral("CUR_ID")).Value()}});
        // Set before the amounts, because the conversion of the rest reads the rate back from the
        // row. A currency without a rate counts as 1.
        payment.FieldByName(QStringLiteral("CUR_BALANCE")).SetValue(rate.isValid() ? rate : QVariant(1));
        const int flags = PayModeLookupFDS->FieldByName(QStringLiteral("PM_FLAG")).AsInteger();
        // A positive rest is always filled in, a negative one only if the mode has bit 1 of its
        // flags. With a rest of -20 and no such bit, the row gets its mode but no amount.
        if ((flags & 1) || rest > 0) {
            payment.FieldByName(QStringLiteral("PT_CURRVALUE")).SetAsFloat(rest);
            payment.FieldByName(QStringLiteral("PT_VALUE"))
                .SetAsFloat(PaymentValueFromCurrency(rest, payment.FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat()));
        }
    } catch (const std::exception &) {
        // A proposal that cannot be made leaves the row to the user.
    }
}

// Reacts to typing in the current row: a new currency amount or rate gives a new value, and a new
// mode may call for the card dialog. Changes made by a pass over the rows, or outside insert and
// edit, are ignored.
void TDocumentPayments::PaymentDataChange(TField *field)
{
    TFIBDataSet *PaymentFDS = &m_form.PaymentsDataSet();
    if (!field || m_inSums || !PaymentFDS->Active()
        || (PaymentFDS->State() != dsInsert && PaymentFDS->State() != dsEdit))
        return;
    const QString name = field->FieldName();
    if ((name == u"PT_CURRVALUE" || name == u"CUR_BALANCE") && !field->IsNull()) {
        const double value = PaymentValueFromCurrency(PaymentFDS->FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(),
                                                      PaymentFDS->FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat());
        SetIfDiffers(*PaymentFDS, "PT_VALUE", value);
        CalcPaymentFields(*PaymentFDS, 1);
        ShowTypedPayments();
    } else if (name == u"PM_ID") {
        // Also needed when the mode is cleared, since a row without a mode drops out of the sums
        // shown.
        ShowTypedPayments();
    }
    // One pending step is enough, so further changes of mode before it runs queue no second
    // dialog. An open payment dialog and a row being filled by ProposePayment are left out as
    // well.
    if (name == u"PM_ID" && !field->IsNull() && !m_cardDialogPending && !m_paymentDialogOpen && !m_fillingPayment
        && m_form.PayModeLookup()->Locate(QStringLiteral("PM_ID"), field->Value())
        && m_form.PayModeLookup()->FieldByName(QStringLiteral("PK_CC_F")).AsInteger() != 0) {
        // A card mode chosen inside the data-change handler: the card dialog opens
        // afterwards (the payment dialog does this for its own grid).
        m_cardDialogPending = true;
        m_form.QueueStep([this] { QueueCardDialog(); });
    }
}

// Writes only the header's fields; m_paid and m_refunds keep the sums of the last full pass, so an
// edit that is cancelled leaves them right.
void TDocumentPayments::ShowTypedPayments()
{
    TFIBDataSet *PaymentFDS = &m_form.PaymentsDataSet();
    if (!InEdit(m_form.Header()) || !PaymentFDS->Active())
        return;
    // The payment sums as they stand with the row being typed, before it is posted: the rows
    // are counted where they are, without moving through them, and the row counts once it has
    // its mode (a row without one is never posted).
    const TField &value = PaymentFDS->FieldByName(QStringLiteral("PT_VALUE"));
    const bool typedCounts = !PaymentFDS->FieldByName(QStringLiteral("PM_ID")).IsNull();
    std::vector<double> values;
    // With stored rows of 30 and 20 and a typed 10, the list is 30, 20, 10 once the typed row has
    // a mode, and 30, 20 before that.
    for (int row = 0; row < PaymentFDS->FetchedCount(); ++row) {
        if (row != PaymentFDS->ActiveRow())
            values.push_back(PaymentFDS->ValueAt(row, value).toDouble());
        else if (typedCounts)
            values.push_back(value.AsFloat());
    }
    const TPaymentSums sums = SumPayments(values);
    SetIfDiffers(m_form.Header(), "DOC_PAYMENT", sums.Payment());
    SetIfDiffers(m_form.Header(), "DOC_PAYREFUND", sums.PayRefund());
    SetIfDiffers(m_form.Header(), "DOC_PAYTOTAL", sums.PayTotal());
}

// The flag is cleared first so that a later choice can queue the dialog again. The rows are tested
// here because they may have been closed or deleted since the step was queued.
void TDocumentPayments::QueueCardDialog()
{
    m_cardDialogPending = false;
    if (m_form.PaymentsDataSet().Active() && !m_form.PaymentsDataSet().IsEmpty())
        m_form.OpenCardDialog();
}

// A row needs its mode, the mode's kind and a value; lacking one of them, Abort stops the post.
void TDocumentPayments::PaymentBeforePost(TDataSet &payment)
{
    if (payment.FieldByName(QStringLiteral("PM_ID")).IsNull() || payment.FieldByName(QStringLiteral("PK_ID")).IsNull()
        || payment.FieldByName(QStringLiteral("PT_VALUE")).IsNull())
        Abort();
}

// Renews the sums after a row is stored, while the header is being edited. Posts made inside
// RecalcPayments come here too, but its own guard stops a second pass.
void TDocumentPayments::PaymentAfterPost()
{
    if (m_inAfterPost || !InEdit(m_form.Header()))
        return;
    const TGuard guard(m_inAfterPost);
    RefreshPaymentTotals();
}

// Settles the document's payments: rows of a new document are cleared, a credit on the account may
// be set off, the rest is proposed and the dialog opened. Once analysed, a call without force goes
// straight to the strict check. False is returned at once when the form takes no payments.
bool TDocumentPayments::AnalysePayments(bool force)
{
    TFIBDataSet *PaymentFDS = &m_form.PaymentsDataSet();
    TDataSet *PayModeLookupFDS = m_form.PayModeLookup();
    const TDocSeriesSettings &series = m_form.Series();
    const double accountBalance = m_form.AccountBalance();
    if (!m_form.TakesPayments())
        return false;
    const bool sales = m_form.DocumentType() == static_cast<int>(TDocType::Sales);
    // A first analysis of a new document starts without rows, so proposals from an earlier attempt
    // aren't counted twice. The kept sums are reset with them.
    if (!m_paymentsAnalysed && m_form.Header().Active() && m_form.Header().State() == dsInsert
        && !m_form.Pending() && PaymentFDS->Active()) {
        while (!PaymentFDS->IsEmpty())
            PaymentFDS->Delete();
        m_paid = 0;
        m_refunds = 0;
        // A negative account balance is an advance of the customer. If the user agrees, a balance
        // of -50 becomes a payment of 50 in the series' mode, at rate 1, and is summed before the
        // rest is proposed.
        if (sales && series.StrictPayment && series.PayModeId > 0 && SignWithTolerance(accountBalance) < 0
            && m_form.AskYes(Tr("Να γίνει συμψηφισμός προκαταβολής"), true)) {
            PaymentFDS->Append();
            if (PayModeLookupFDS->Locate(QStringLiteral("PM_CODE"), series.PayModeCode)) {
                PaymentFDS->FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(series.PayModeCode);
                PaymentFDS->FieldByName(QStringLiteral("PM_ID")).SetValue(PayModeLookupFDS->FieldByName(QStringLiteral("PM_ID")).Value());
                PaymentFDS->FieldByName(QStringLiteral("PK_ID")).SetValue(PayModeLookupFDS->FieldByName(QStringLiteral("PK_ID")).Value());
            }
            PaymentFDS->FieldByName(QStringLiteral("CUR_BALANCE")).SetAsFloat(1);
            PaymentFDS->FieldByName(QStringLiteral("PT_CURRVALUE")).SetAsFloat(-accountBalance);
            PaymentFDS->FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(-accountBalance);
            PaymentFDS->Post();
            RefreshPayments(1);
        }
    }
    // The flag covers everything up to the end of this block, so modes chosen in the payment
    // dialog don't also queue the card dialog from here.
    if (force || !m_paymentsAnalysed) {
        m_paymentDialogOpen = true;
        auto closed = qScopeGuard([this] { m_paymentDialogOpen = false; });
        if (InEdit(m_form.Header()) && !m_paymentsAnalysed) {
            // The sums must be current first, because the proposal is the payable less what is
            // already paid.
            RefreshPayments(1);
            // A proposal is made only for a kind whose debit and credit signs for the account
            // don't add up to zero.
            if (series.Kind.AccountDebit + series.Kind.AccountCredit != 0 && PaymentFDS->Active()) {
                PaymentFDS->Append();
                // The proposal, also where the record cycle keeps the form's handlers quiet (a save).
                ProposePayment(*PaymentFDS);
                // A missing mode means that no proposal was made. The appended row is dropped
                // then, since PaymentBeforePost would refuse it.
                if (PaymentFDS->FieldByName(QStringLiteral("PM_ID")).IsNull())
                    PaymentFDS->Cancel();
                else
                    PaymentFDS->Post();
                RefreshPayments(1);
            }
        }
        if (!m_form.PaymentDialogSkipped())
            m_form.OpenPaymentDialog();
        // The dialog may have changed, added or removed rows, so they are summed again before the
        // strict check reads m_paid.
        RefreshPayments(1);
        m_paymentsAnalysed = true;
    }
    if (series.StrictPayment) {
        const TDocTotals &totals = m_form.Totals();
        // A gross of 100 with a header discount of 10 and 90 paid leaves 0 and passes; 80 paid
        // leaves 10 and warns. Refunds are looked at only when the sum agrees, and a refund of -5
        // is shown as 5.
        if (SignWithTolerance(totals.Gross - totals.HeaderDisc - m_paid) != 0)
            m_form.Warn(Tr("Το σύνολο πληρωμής δεν συμφωνεί με το πληρωτέο "));
        else if (SignWithTolerance(m_refunds) != 0)
            m_form.Warn(Tr("ΕΠΙΣΤΡΟΦΗ ΜΕΤΡΗΤΩΝ") + QStringLiteral("\r\n") + Tr("ΡΕΣΤΑ: ")
                        + QString::number(-m_refunds) + QStringLiteral(" €"));
    }
    // The warnings don't change the result: a sum that disagrees is reported to the user, yet the
    // payments count as analysed.
    return m_paymentsAnalysed;
}
