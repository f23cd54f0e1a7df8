/*
 * Ends a receipt at the till, whether paid in full, closed in cash or voided, and also stores cash
 * movements. The usual end goes to the recovery journal first, then the receipt's row is started,
 * then the device finishes its receipt, and after that the row is saved and the journal deleted.
 * The receipt's state carries the progress between calls, so an end that stops after the device
 * has closed is taken up again at the storing. m_saved tells that the row is started,
 * m_slipPrinted that the paper needs a cut, and m_storeRefused that a closed receipt still waits
 * to be stored.
 */
#include "TRetailClosing.h"

#include "RetailTexts.h"
#include "TRetailFiscal.h"
#include "TRetailJournal.h"
#include "TRetailLoyalty.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "TRetailSession.h"
#include "TRetailStationSettings.h"

#include "core/numbers/Rounding.h"

using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

// Must run before a new receipt, or the last one's m_saved would make the storing skip the start
// of a row. m_storeRefused is left alone, because StoreClosedReceipt sets and clears it.
void TRetailClosing::StartReceipt()
{
    m_saved = false;
    m_slipPrinted = false;
}

void TRetailClosing::NumberReceipt(const QString &number)
{
    m_receipt.SetReceiptNo(number, {});
}

void TRetailClosing::DateReceipt(double day)
{
    m_receipt.SetReceiptDate(day, {});
}

void TRetailClosing::TakeDocumentKind(qint32 kind)
{
    m_receipt.TakeDocumentKind(kind, {});
}

void TRetailClosing::MergeLineCorrections()
{
    m_receipt.MergeLineCorrections({});
}

void TRetailClosing::TakeDrawerCount(double amount)
{
    m_receipt.TakeDrawerCount(amount, {});
}

// Runs the steps after the device has closed, and can be called again. If storing fails, the state
// stays DeviceClosed and the journal is kept, so the next call tries again from there.
void TRetailClosing::FinishCompletion(bool byPayment)
{
    if (m_receipt.State() == S::DeviceClosed) {
        if (!StoreClosedReceipt())
            return;
        m_engine.SetState(S::Stored);
    }
    // Not an else: a receipt stored just above goes straight on, and one left in Stored by an
    // earlier call enters here. A paid receipt thus passes the states 5, 8, 7 and 9, not in the
    // order of their numbers.
    if (m_receipt.State() == S::Stored) {
        m_engine.Request(RetailRequest::InputDisabled);
        m_engine.Request(RetailRequest::InputEnabled);
        // The journal goes only once the receipt is stored, since until then it is what the
        // receipt is recovered from.
        m_journal.DeleteJournal();
        m_receipt.MarkDeviceReceiptOpen(false, {});
        m_engine.SetState(S::Change);
        if (byPayment)
            m_session.ClearOrderConversions();
    }
}

// Ends a receipt by its payments. Returns true only when the state has reached Change; a false
// answer may leave it part of the way, and calling again continues from the state it reached.
bool TRetailClosing::CompleteReceipt()
{
    const RetailState state = m_receipt.State();
    // The range relies on the numbers 3 to 5: Sales, Subtotal and Payment. An end already waiting
    // in the journal is finished from there instead of being started anew, and is told whether the
    // device still holds an open receipt.
    if (state >= S::Sales && state <= S::Payment && m_journal.EndWaits()) {
        if (!m_journal.MayEnd() || !m_engine.FinishJournaledEnd(m_engine.Request(RetailRequest::DeviceReceiptOpen) > 0))
            return false;
        return m_receipt.State() == S::Change;
    }
    // Underpayment is refused here: Paid 15.00 against Total 20.00 gives -5.00. Stored and
    // DeviceClosed are let through so that an interrupted end can be resumed; they skip the
    // payment block below.
    if (SignWithTolerance(m_receipt.Header().Paid - m_receipt.Header().Total) < 0
        || (state != S::Payment && state != S::Stored && state != S::DeviceClosed))
        return false;
    if (state == S::Payment) {
        // Nothing of its end reaches the device while a voucher it pays with is not this till's.
        if (!m_payments.VouchersStillHeld())
            return false;
        if (!m_journal.MayEnd())
            return false;
        // In a mode that waits for closing, the journal is written before the batched lines are
        // sent, so a refused journal write keeps them from the device.
        if (WaitsForClosing(m_receipt.FiscalMode()) && (!JournalTakesTheEnd() || !m_engine.SendBatchedLines()))
            return false;
        if (m_settings.DrawerOpenWhen == RetailDrawerOpen::BeforeDeviceCloses)
            m_fiscal.DeviceRequest(RetailRequest::OpenDrawer);
        m_engine.ShowChange();
        if (!JournalReceiptEnd(ReceiptEndKind::Finished))
            return false;
        // The row is started while the device receipt can still be left open. A refusal here stops
        // the end before the device closes anything.
        if (!StoreReceipt(true))
            return false;
        if (!m_fiscal.FiscalRequest(RetailRequest::FinishDeviceReceipt)) {
            m_engine.TellCashier(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
        // Set only after the device has agreed. From here a repeated call skips this block and
        // does not ask the device to finish a second time.
        m_engine.SetState(S::DeviceClosed);
        m_fiscal.FiscalRequest(RetailRequest::LastReceiptNo);
        // Both answers are taken into variables first, because joining the two calls with || would
        // skip the coupons whenever a gift list was printed.
        const bool giftList = m_engine.PrintGiftList();
        const bool coupons = m_loyalty.PrintPromotionCoupons();
        if (giftList || coupons)
            m_slipPrinted = true;
        if (m_slipPrinted)
            m_fiscal.FiscalRequest(RetailRequest::CutPaper);
        if (m_settings.DrawerOpenWhen == RetailDrawerOpen::AfterDeviceCloses)
            m_fiscal.DeviceRequest(RetailRequest::OpenDrawer);
    }
    FinishCompletion(true);
    return m_receipt.State() == S::Change;
}

// Ends a receipt in cash without comparing Paid with Total, so it also works from Sales and
// Subtotal. In the Free state it only closes the device's receipt and moves to DeviceClosed, and
// FinishCompletion then stores it. Order conversions are not cleared on this path.
bool TRetailClosing::CloseReceipt()
{
    const RetailState state = m_receipt.State();
    if (state >= S::Sales && state <= S::Payment && m_journal.EndWaits())
        return CompleteReceipt();
    if (state >= S::Sales && state <= S::Payment) {
        if (!m_payments.VouchersStillHeld())
            return false;
        if (!m_journal.MayEnd())
            return false;
        if (WaitsForClosing(m_receipt.FiscalMode())) {
            if (!JournalTakesTheEnd() || !m_engine.SendBatchedLines())
                return false;
        } else {
            m_fiscal.DeviceRequest(RetailRequest::NextReceiptNo);
        }
        if (m_settings.DrawerOpenWhen == RetailDrawerOpen::BeforeDeviceCloses)
            m_fiscal.DeviceRequest(RetailRequest::OpenDrawer);
        m_engine.ShowChange();
        if (!JournalReceiptEnd(ReceiptEndKind::ClosedInCash))
            return false;
        if (!StoreReceipt(true))
            return false;
        if (!m_fiscal.FiscalRequest(RetailRequest::CloseReceiptInCash)) {
            m_engine.TellCashier(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
        m_engine.SetState(S::DeviceClosed);
        if (m_slipPrinted)
            m_fiscal.FiscalRequest(RetailRequest::CutPaper);
        if (m_settings.DrawerOpenWhen == RetailDrawerOpen::AfterDeviceCloses)
            m_fiscal.DeviceRequest(RetailRequest::OpenDrawer);
    } else if (state == S::Free) {
        if (m_fiscal.FiscalRequest(RetailRequest::CloseReceiptInCash))
            m_engine.SetState(S::DeviceClosed);
    }
    FinishCompletion(false);
    return m_receipt.State() == S::Change;
}

// Voids the receipt on the device, then saves it as voided. A call that finds the state already at
// Voiding skips the device part and only does the saving and clearing.
void TRetailClosing::VoidReceipt()
{
    m_engine.ShowPrompt(QString(), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), QString(), true, false);
    if (m_receipt.State() != S::Voiding) {
        if (!JournalReceiptEnd(ReceiptEndKind::Voided))
            return;
        m_receipt.MarkVoid(true, {});
        StoreReceipt(true);
        // m_saved decides here, not the answer of the call above, so a row started earlier also
        // lets the void go on. Without a row the void mark is taken back.
        if (!m_saved) {
            m_receipt.MarkVoid(false, {});
            return;
        }
        if (!m_fiscal.FiscalRequest(RetailRequest::VoidDeviceReceipt)) {
            m_engine.TellCashier(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
            return;
        }
        m_engine.SetState(S::Voiding);
        m_fiscal.FiscalRequest(RetailRequest::CutPaper);
    }
    if (m_receipt.State() != S::Voiding)
        return;
    m_receipt.EndAs(ReceiptEndKind::Voided, {});
    if (!m_saved)
        StoreReceipt(true);
    FinishStore(true);
    m_journal.DeleteJournal();
    m_receipt.MarkDeviceReceiptOpen(false, {});
    m_session.ClearOrderConversions();
    m_engine.SetState(S::Free);
}

// Sets the end kind before the journal is written and puts the former kind back if the write
// fails, so the receipt does not claim an end the journal did not take.
bool TRetailClosing::JournalReceiptEnd(ReceiptEndKind kind)
{
    const ReceiptEndKind before = m_receipt.EndKind();
    m_receipt.EndAs(kind, {});
    if (JournalTakesTheEnd())
        return true;
    m_receipt.EndAs(before, {});
    return false;
}

bool TRetailClosing::JournalTakesTheEnd()
{
    if (m_journal.WriteJournal(JournalRecord::Status, -1, -1))
        return true;
    m_engine.TellCashier(m_journal.Error() + QStringLiteral("\r\n") + tr("Η απόδειξη ολοκληρώνεται όταν γράφεται ξανά το αρχείο."),
        tr("ΣΦΑΛΜΑ ΑΡΧΕΙΟΥ"), tr("ΑΝΑΚΤΗΣΗΣ"), 2);
    return false;
}

// Starts the receipt's row; FinishStore saves its contents. With must false a failure is not
// shown, and the caller reports it in its own words.
bool TRetailClosing::StoreReceipt(bool must)
{
    const bool stored = m_engine.Request(RetailRequest::StoreReceipt) > 0;
    if (stored) {
        m_receipt.MarkStored({});
        m_saved = true;
    } else if (must) {
        m_engine.TellCashier(StoreRefusalText(tr("Σφάλμα στην καταχώρηση της απόδειξης-1")), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"),
                    tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 2);
    }
    return stored;
}

// Returns the raw answer because StoreClosedReceipt tells 0 from a negative one. Here both count
// as failure for the message.
qint32 TRetailClosing::FinishStore(bool must)
{
    const qint32 answer = m_engine.Request(RetailRequest::SaveReceipt);
    if (answer <= 0 && must) {
        m_engine.TellCashier(StoreRefusalText(tr("Σφάλμα στην καταχώρηση της απόδειξης-2")), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"),
                    tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 2);
    }
    return answer;
}

QString TRetailClosing::StoreRefusalText(const QString &text)
{
    const QString reason = m_engine.Host().StoreRefusal().trimmed();
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}

// Returns an empty text on success, otherwise the reason to show. The host's own reason comes
// first; without one, the ending -1 means the row could not be started and -2 that it could not be
// saved.
QString TRetailClosing::StoreCashMovement()
{
    const bool opened = m_saved || StoreReceipt(false);
    if (opened && FinishStore(false) > 0)
        return {};
    const QString reason = m_engine.Host().StoreRefusal().trimmed();
    if (!reason.isEmpty())
        return reason;
    return opened ? tr("Σφάλμα στην καταχώρηση της απόδειξης-2") : tr("Σφάλμα στην καταχώρηση της απόδειξης-1");
}

bool TRetailClosing::StoreClosedReceipt()
{
    // A try whose commit went through though its answer never came back has
    // stored it already: it is never stored twice.
    if (m_storeRefused && m_engine.RecoveredReceiptStored()) {
        m_storeRefused = false;
        m_engine.TellCashier(tr("Η απόδειξη έχει καταχωρηθεί."), tr("Η ΑΠΟΔΕΙΞΗ"), tr("ΚΑΤΑΧΩΡΗΘΗΚΕ"), 1);
        return true;
    }
    // A row started before the device closed is reused; otherwise it is started now. If that
    // fails, the answer becomes -1 and takes the same path as a refused save.
    const bool opened = m_saved || StoreReceipt(false);
    const qint32 answer = opened ? FinishStore(false) : -1;
    // True means that nothing is left to retry, which includes 0. A success is announced only
    // after an earlier refusal; a first try that succeeds stays silent.
    if (answer >= 0) {
        // 0: a document without a device whose print failed, removed again.
        if (answer == 0)
            m_engine.TellCashier(StoreRefusalText(tr("Σφάλμα στην καταχώρηση της απόδειξης-2")), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"),
                        tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 2);
        else if (m_storeRefused)
            m_engine.TellCashier(tr("Η απόδειξη καταχωρήθηκε."), tr("Η ΑΠΟΔΕΙΞΗ"), tr("ΚΑΤΑΧΩΡΗΘΗΚΕ"), 1);
        m_storeRefused = false;
        return true;
    }
    // The device has closed the receipt: it is the customer's. It waits in the
    // journal, state 8, and the next try opens its row again.
    m_saved = false;
    m_storeRefused = true;
    m_engine.TellCashier(StoreRefusalText(opened ? tr("Σφάλμα στην καταχώρηση της απόδειξης-2")
                                        : tr("Σφάλμα στην καταχώρηση της απόδειξης-1"))
            + QStringLiteral("\r\n")
            + tr("Η απόδειξη εκδόθηκε και φυλάσσεται στο αρχείο ανάκτησης: καταχωρείται μόλις το δεχτεί η βάση "
                 "δεδομένων, με το επόμενο πλήκτρο ή στην επόμενη εκκίνηση του ταμείου."),
        tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"), tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 2);
    return false;
}
