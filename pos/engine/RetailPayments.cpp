/*
 * Carries a receipt's payments from the pay key to the committed line. The last payment line,
 * while uncommitted, is the working line: Pay fills it with a pay mode and an amount, checks it,
 * and asks the terminal or cash machine for the money through TakePayment, after which
 * CommitPayment journals it, counts it and opens the next line. A payment that fails on the way
 * goes through LeavePayment, which drops the working line and prepares a fresh one. AskedAt marks
 * a line a device is deciding on, and m_proposeRemainder tells whether the next key proposes the
 * balance or pays what the line holds. Gift vouchers are held by id on their line, so lines are
 * dropped only after the voucher is given back or found to be gone.
 */
#include "TRetailPayments.h"
#include "TRetailClosing.h"

#include "TRetailFiscal.h"
#include "TRetailJournal.h"
#include "TRetailReceipt.h"
#include "TRetailSession.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

// Rests on the Paid sum stored in the receipt header, which RecalcPaid refreshes: after lines are
// committed or dropped the result is stale until that has run. It goes negative when more was
// given than is due, for example total 20.00 and paid 50.00 give -30.00.
double TRetailPayments::Remaining() const
{
    return m_receipt.Header().Total - m_receipt.Header().Paid;
}

// Sums all lines afresh instead of adding to the old figure, so it can be called after any commit
// or drop. Each amount is rounded before it is added: with two decimals, two lines of 3.333 give
// 6.66, where rounding the sum would give 6.67.
void TRetailPayments::RecalcPaid()
{
    double paid = 0.0;
    for (const TPayLineRec &line : m_receipt.Payments()) {
        // A payment asked of a card terminal or cash machine counts once taken.
        if (line.Committed && line.AskedAt == 0)
            paid += RoundToDigits(m_engine.CurrencyDecimals(), line.Amount);
    }
    m_receipt.SetPaid(paid, {});
}

// Takes an edit made in the window's payment row. n counts from 1, and a number outside the list
// or a line being asked of a device is refused with nothing changed. The edit is written first and
// the window asked afterwards; if the window says no, the whole line is put back from the copy.
bool TRetailPayments::ChangePaymentLine(qint32 n, const TPaymentLineEdit &edit)
{
    if (n <= 0 || std::size_t(n) > m_receipt.Payments().size())
        return false;
    TPayLineRec &line = m_receipt.ChangePayment(std::size_t(n - 1), {});
    // A payment whose card terminal or cash machine is asked is the device's until
    // it answers: a cell of the window committed meanwhile (its dialog takes the
    // focus) would put the row's pay mode and amounts, typed or not yet shown, in
    // place of those asked for.
    if (line.AskedAt != 0)
        return false;
    const TPayLineRec backup = line;
    line.CurrencyAmount = edit.CurrencyAmount;
    line.Amount = edit.Amount;
    // A row that shows no pay mode (a fresh line is proposed with the cash mode
    // without its row being told) keeps the line's: an amount typed into its cell
    // and taken there (Tab on a map that leaves it Tab) is paid with it.
    if (edit.PmId != 0 || edit.PmCode != 0) {
        line.PmId = edit.PmId;
        line.PmCode = edit.PmCode;
        line.Rate = edit.Rate;
    }
    // The window is given a copy of the number, so n still names the edited line when it has to be
    // restored.
    qint32 changed = n;
    if (m_engine.Host().PaymentLineChanged(changed)) {
        // An amount the cashier put in the line is what the next key pays, not the
        // remainder it would propose.
        if (SignWithTolerance(line.CurrencyAmount - backup.CurrencyAmount) != 0)
            m_proposeRemainder = false;
        return true;
    }
    // Found again by its number: the window may have added lines while it answered.
    if (std::size_t(n) <= m_receipt.Payments().size())
        m_receipt.ChangePayment(std::size_t(n - 1), {}) = backup;
    return false;
}

// Fills the line from the pay mode with this code; an unknown code returns false and leaves the
// line untouched. Amount is derived here from CurrencyAmount, so callers must set CurrencyAmount
// first, and any Amount they set is replaced when the rate is not zero. For example,
// CurrencyAmount 110.00 at rate 1.10 gives Amount 100.00.
bool TRetailPayments::ApplyPayMode(TPayLineRec &line, qint32 code) const
{
    const TPayModeRec *mode = FindPayMode(code);
    if (!mode)
        return false;
    line.PmCode = mode->Code;
    line.Name.setText(mode->Name);
    line.Rate = mode->Rate;
    line.PmId = mode->Id;
    line.VoidKind = mode->VoidKind;
    line.RequestKind = mode->RequestKind;
    line.PmFlag = mode->Flag;
    line.PayKind = mode->PayKind;
    line.EnablePos = mode->EnablePos ? 1 : 0;
    line.EftTerminal = mode->EftTerminal;
    line.Preloaded = mode->Preloaded ? 1 : 0;
    line.DefaultNames = 0;
    line.DeviceNo = mode->DeviceNo;
    // A mode without a device number of its own takes the default for its kind, unless m_zeroPay
    // is set. DefaultNames becomes 1 only when such a default was really found.
    if (line.DeviceNo == 0 && !m_zeroPay) {
        line.DeviceNo = DefaultDevicePayment(mode->PayKind);
        line.DefaultNames = line.DeviceNo != 0 ? 1 : 0;
    }
    // A zero rate would divide by zero, so Amount then stays as the caller left it.
    if (SignWithTolerance(line.Rate) != 0)
        line.Amount = RoundToDigits(m_engine.CurrencyDecimals(), line.CurrencyAmount / line.Rate);
    return true;
}

// Makes sure the list ends in an uncommitted line and points the receipt at it. An open line at
// the end is used again, so repeated calls do not pile up empty lines.
void TRetailPayments::PreparePaymentLine()
{
    if (m_receipt.Payments().empty() || m_receipt.Payments().back().Committed) {
        TPayLineRec fresh;
        ClearRecord(fresh);
        m_receipt.AddPayment(fresh, {});
    }
    m_receipt.PointAtPayment(qint32(m_receipt.Payments().size()), {});
    m_engine.AskWindowInCallback(RetailRequest::PaymentLeft);
    m_engine.SetInputMode(6);
    // With nothing left to pay the line is left as it is and no remainder is proposed.
    if (SignWithTolerance(Remaining()) > 0) {
        TPayLineRec &line = m_receipt.ChangePayment(m_receipt.Payments().size() - 1, {});
        // The amount is cleared before the mode is applied, so that Amount is derived from zero
        // and not from an earlier entry. The remainder itself is worked out only when a pay key
        // arrives, because the key's mode decides the rate.
        line.CurrencyAmount = 0.0;
        m_proposeRemainder = true;
        ApplyPayMode(line, -1);
    }
}

// The way out for a payment that was refused or failed. Only an uncommitted last line is dropped;
// committed payments stay. It ends with a fresh working line, so the cashier can go on with
// another pay mode at once.
void TRetailPayments::LeavePayment()
{
    m_engine.AskWindowInCallback(RetailRequest::LeavingPayment);
    if (!m_receipt.Payments().empty() && !m_receipt.Payments().back().Committed) {
        // The journal's record and the voucher are both found through the line's index, so they
        // are dealt with while the line is still in the list.
        m_journal.DropAhead(JournalRecord::Payment, qint32(m_receipt.Payments().size() - 1));
        GiveBackGiftVoucher(m_receipt.ChangePayment(m_receipt.Payments().size() - 1, {}));
        m_receipt.DropLastPayment({});
    }
    m_receipt.PointAtPayment(qint32(m_receipt.Payments().size()), {});
    m_engine.Request(RetailRequest::Cancel);
    PreparePaymentLine();
}

// Gives back the vouchers of all lines before the lines go, since their ids are known only from
// the lines.
void TRetailPayments::DropPayments()
{
    for (std::size_t i = 0; i < m_receipt.Payments().size(); ++i)
        GiveBackGiftVoucher(m_receipt.ChangePayment(i, {}));
    m_receipt.DropPayments({});
}

std::vector<std::size_t> TRetailPayments::VouchersGone(QStringList &codes) const
{
    std::vector<std::size_t> gone;
    for (std::size_t i = m_receipt.Payments().size(); i-- > 0;) {
        const TPayLineRec &line = m_receipt.Payments()[i];
        if (line.VoucherId <= 0 || m_engine.Host().GiftVoucherHeld(line.VoucherId))
            continue;
        gone.push_back(i);
        codes.prepend(line.CardNo.text());
    }
    return gone;
}

// The indexes must be descending: dropping a line moves the later ones down, so removing 1 before
// 3 would then take the wrong line. The vouchers are not released here, as the till no longer
// holds them. The paid sum is brought up to date before the journal is written anew, and the
// cashier is told last, once for each voucher.
void TRetailPayments::DropVoucherPayments(const std::vector<std::size_t> &indexes, const QStringList &codes,
                                          const QString &why)
{
    for (const std::size_t i : indexes)
        m_receipt.DropPayment(i, {});
    RecalcPaid();
    m_journal.WriteAnew();
    for (const QString &code : codes)
        m_engine.TellCashier(tr("Το κουπόνι %1 δεν είναι πια δεσμευμένο για αυτή την απόδειξη (%2): η πληρωμή του "
                                "αφαιρέθηκε. Πληρώστε το υπόλοιπο.")
                                 .arg(code, why),
                             tr("ΚΟΥΠΟΝΙ ΑΦΑΙΡΕΘΗΚΕ"), tr("ΠΛΗΡΩΣΤΕ ΥΠΟΛΟΙΠΟ"), 2);
}

// Changes only the receipt and the journal. Unlike VouchersStillHeld it neither voids a receipt on
// the device nor refreshes the window's rows.
void TRetailPayments::DropVouchersNoLongerHeld()
{
    QStringList codes;
    const std::vector<std::size_t> gone = VouchersGone(codes);
    if (!gone.empty())
        DropVoucherPayments(gone, codes, tr("αποδεσμεύτηκε όσο το ταμείο ήταν κλειστό"));
}

// Returns true only when no voucher was lost and the receipt may go on to its end. False means
// either that payments were removed and a balance may be due again, or that the device would not
// void its receipt.
bool TRetailPayments::VouchersStillHeld()
{
    QStringList codes;
    const std::vector<std::size_t> gone = VouchersGone(codes);
    if (gone.empty())
        return true;
    // Printed on the device already (line by line): the device's receipt cannot
    // lose a payment, so it is voided and the whole receipt goes to it at closing.
    if (m_receipt.FiscalMode() == ReceiptFiscalMode::Immediate && m_receipt.DeviceReceiptOpen()) {
        // The device is asked before any payment is dropped: if it refuses, the till's receipt
        // still holds the same payments as the one already printed.
        if (!m_fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt)) {
            m_engine.TellCashier(tr("Το κουπόνι %1 δεν είναι πια δεσμευμένο για αυτή την απόδειξη και η απόδειξη του "
                                    "φορολογικού μηχανισμού δεν ακυρώθηκε: η απόδειξη δεν κλείνει.")
                                     .arg(codes.join(QStringLiteral(", "))),
                                 tr("ΚΟΥΠΟΝΙ ΑΠΟΔΕΣΜΕΥΤΗΚΕ"), tr("Η ΑΠΟΔΕΙΞΗ ΔΕΝ ΚΛΕΙΝΕΙ"), 2);
            return false;
        }
        m_receipt.MarkDeviceReceiptOpen(false, {});
        m_receipt.SendAllAtClosing({});
    }
    DropVoucherPayments(gone, codes, tr("αποδεσμεύτηκε όσο το ταμείο ήταν χωρίς σύνδεση με τη βάση δεδομένων"));
    // The window's payment rows are those the receipt keeps.
    m_engine.AskWindowInCallback(RetailRequest::LeavingPayment);
    for (qint32 n = 1; n <= qint32(m_receipt.Payments().size()); ++n) {
        qint32 line = n;
        m_engine.Host().PaymentLineChanged(line);
    }
    m_receipt.PointAtPayment(qint32(m_receipt.Payments().size()), {});
    m_engine.Request(RetailRequest::TotalsChanged);
    return false;
}

// Handles a pay key. The amount comes from one of three places: the typed keys, the remainder
// still to be proposed, or what the working line already holds. A proposal only shows the amount
// and returns, so the same key must come again to pay it.
void TRetailPayments::Pay(qint32 code)
{
    // A receipt whose end the journal held when it was read back around damage
    // takes no more money: the key ends it as it ended.
    if ((m_receipt.State() == S::Payment && SignWithTolerance(Remaining()) <= 0) || m_journal.EndWaits()) {
        m_closing.CompleteReceipt();
        return;
    }
    if (m_engine.ZeroTotalForbidden() && SignWithTolerance(m_receipt.Header().Total) == 0) {
        m_engine.TellCashier(tr("Μηδενικό σύνολο"), tr("ΜΗΔΕΝΙΚΟ ΣΥΝΟΛΟ"), QString(), 2);
        return;
    }
    const TPayModeRec *found = FindPayMode(code);
    if (!found) {
        m_engine.TellCashier(tr("Ανύπαρκτος τρόπος πληρωμής"), tr("ΛΑΝΘΑΣΜΕΝΟΣ"), tr("ΤΡΟΠΟΣ ΠΛΗΡΩΜΗΣ"), 2);
        return;
    }
    // No money is taken that the journal cannot keep.
    if (!m_journal.JournalReady())
        return;
    // The mode is copied so that the steps below, which call into the window and the devices, do
    // not rely on the pointer.
    const TPayModeRec mode = *found;
    if (m_receipt.Payments().empty() || m_receipt.Payments().back().Committed)
        PreparePaymentLine();
    const std::size_t index = m_receipt.Payments().size() - 1;
    m_receipt.PointAtPayment(qint32(index + 1), {});
    // A line taken again gives back the voucher it held: its check holds one again.
    GiveBackGiftVoucher(m_receipt.ChangePayment(index, {}));
    // From here the work is done on a copy, which must be written back before anything else reads
    // the line from the receipt.
    TPayLineRec line = m_receipt.Payments()[index];
    line.PmCode = mode.Code;

    // Typed keys are an amount in the pay mode's currency, which ApplyPayMode turns into Amount.
    // Keys that are no number count as zero, and CommitPayment accepts zero only on a zero total.
    if (!m_engine.TypedKeys().isEmpty()) {
        double amount = 0.0;
        if (!ParseKeysNumber(m_engine.TypedKeys(), amount))
            amount = 0.0;
        line.CurrencyAmount = amount;
        ApplyPayMode(line, mode.Code);
    } else if (m_proposeRemainder) {
        // With 50.00 due at rate 1.10 this proposes 55.00 in the mode's currency, and ApplyPayMode
        // derives 50.00 from it again.
        const double rest = Remaining();
        line.Amount = rest;
        line.CurrencyAmount = RoundToDigits(m_engine.CurrencyDecimals(), rest * mode.Rate);
        ApplyPayMode(line, mode.Code);
        m_receipt.ChangePayment(index, {}) = line;
        // The semicolon is the Greek question mark: the display asks whether to pay this amount,
        // while the prompt in CommitPayment shows a colon.
        const QString line1 = QString(mode.Name.left(12) + u';').leftJustified(13, u' ') + m_engine.AmountText(line.CurrencyAmount);
        const QString line2 =
            SignWithTolerance(mode.Rate - 1.0) != 0 ? tr("ΕΥΡΩ        :") + m_engine.AmountText(line.Amount) : QString();
        m_engine.ShowPrompt(line1, line1, line2, true, true);
        // Cleared so that the next key takes the last branch above the checks and pays the amount
        // now shown.
        m_proposeRemainder = false;
        return;
    } else {
        ApplyPayMode(line, mode.Code);
    }
    m_proposeRemainder = false;

    bool refused = false;
    const double rest = Remaining();
    // A voucher pays what is due at most, whatever its pay mode lets a payment
    // exceed: what it is worth beyond that stays its balance, as after a part
    // payment, and never leaves the drawer as change.
    if (line.RequestKind == RetailPayRequest::CreditCoupon && SignWithTolerance(line.Amount - rest) > 0
        && SignWithTolerance(rest) > 0 && (mode.Flag & RetailPayModeFlag::GivesChange)) {
        line.Amount = rest;
        line.CurrencyAmount = RoundToDigits(m_engine.CurrencyDecimals(), rest * mode.Rate);
    }
    if (mode.Flag & RetailPayModeFlag::GivesChange) {
        // The limit applies to the change and not to the payment: 50.00 given for 18.00 leaves
        // 32.00, which is refused only when m_maxChange is below 32.00.
        if (SignWithTolerance(line.Amount - rest - m_maxChange) > 0) {
            m_engine.TellCashier(tr("H πληρωμή υπερβαίνει το όριο"), tr("ΥΠΕΡΒΑΣΗ ΟΡΙΟΥ"), tr("ΠΛΗΡΩΜΗΣ(ΡΕΣΤΑ)"), 2);
            refused = true;
        }
    } else if (SignWithTolerance(line.Amount - rest) > 0) {
        m_engine.TellCashier(tr("H πληρωμή υπερβαίνει το υπόλοιπο"), tr("ΥΠΕΡΒΑΣΗ ΠΛΗΡΩΜΗΣ"), QString(), 2);
        refused = true;
    }
    // The part that settles the receipt, without the change: 50.00 given for 18.00 has Value
    // 18.00.
    line.Value = line.Amount > rest ? rest : line.Amount;
    // Each step runs only if the ones before it passed. The carrier comes before the payment data,
    // so a carrier that is refused never leaves a voucher held.
    if (!refused && mode.CarrierGroup != 0)
        refused = !AskCarrier(line, mode);
    if (!refused && line.RequestKind > RetailPayRequest::None)
        refused = !CheckPaymentData(line);
    // Written back even when refused. The device steps below read the receipt's line, and
    // LeavePayment gives back a voucher by the id stored there.
    m_receipt.ChangePayment(index, {}) = line;
    if (refused) {
        LeavePayment();
        return;
    }
    // Money is asked for only once the journal holds its payment as asked: a till
    // stopped while the terminal decides, or after it charged, never counts it as
    // paid nor asks for it again without finding out which.
    if (line.PayKind == RetailPayKind::Card && line.EnablePos) {
        // The window shows the payment asked, its pay mode and amount, while the
        // terminal's window stands in front of it; not what was typed before.
        qint32 shown = qint32(index + 1);
        m_engine.Host().PaymentLineChanged(shown);
        // A negative answer becomes 0, which SettleAsked takes as no reference. The number is set
        // before TakePayment so that it is on the line when the payment is journaled as asked.
        m_receipt.ChangePayment(index, {}).CardReference =
            std::max(0, m_engine.Request(RetailRequest::TakeCardReference));
        const bool charged =
            TakePayment(index, [&] { return RunElectronicPayment(m_receipt.ChangePayment(index, {})); });
        if (!charged) {
            LeavePayment();
            return;
        }
    }
    if (line.PayKind == RetailPayKind::Card && m_session.TransactionDocKind() == RetailCollectionDocKind
        && m_engine.HostAnswers(RetailHostCall::RegisterCollection)) {
        if (m_engine.Host().RegisterCollection(m_receipt.Header().ReceiptNo.text(), line.Amount)) {
            // Once the collection is registered it is closed on both paths, whether or not the
            // device took the payment line.
            if (!m_fiscal.DeviceRequest(
                    RetailRequest::SendPaymentLine, m_receipt.Payments()[index], CardRequest(m_receipt.Payments()[index]))) {
                LeavePayment();
                m_fiscal.DeviceRequest(RetailRequest::CloseCollection);
                return;
            }
            m_fiscal.DeviceRequest(RetailRequest::CloseCollection);
        }
    }
    if (line.PayKind == RetailPayKind::Cash && m_engine.HostAnswers(RetailHostCall::CashMachinePay)) {
        // TakePayment can also fail because the journal refused, before the machine was called.
        // This flag keeps CashMachineFinish for the case where the machine was really asked.
        bool asked = false;
        const bool counted = TakePayment(index, [&] {
            asked = true;
            if (m_engine.Host().CashMachinePay(line.Amount))
                return TPaymentAnswer::Taken;
            // A failed call is not yet a refusal: without an answer from the machine the money may
            // be inside it, so the result is Unknown and SettleAsked finds out.
            return m_engine.Host().CashMachineAnswered() ? TPaymentAnswer::NotTaken : TPaymentAnswer::Unknown;
        });
        if (!counted) {
            if (asked)
                m_engine.Host().CashMachineFinish();
            LeavePayment();
            return;
        }
    }
    CommitPayment(false);
}

// Asks for the payment carrier and puts its name and id on the line. The code of the group's entry
// is the number of the table searched. If that is not a positive number there is nothing to look
// up, and the payment goes on with the line unchanged. False refuses the payment.
bool TRetailPayments::AskCarrier(TPayLineRec &line, const TPayModeRec &mode)
{
    const TPosTableEntry *group = m_engine.CodeTableEntry(mode.CarrierGroup);
    if (!group)
        return false;
    // Copied before the cashier is asked, so the entry's code does not depend on the pointer after
    // the wait.
    const TPosTableEntry groupEntry = *group;
    T_RMessage message;
    SetMessage(groupEntry.Description + u':', groupEntry.Description + u':', QString(), 0, message);
    QString code;
    if (!m_engine.AskInput(message, code, 1))
        return false;
    qint32 table = 0;
    if (!ParseInteger(groupEntry.Code, table))
        table = 0;
    if (table <= 0)
        return true;
    const TPosTableEntry *carrier = m_engine.FindTableEntry(1, table, code.trimmed());
    // An empty code is refused even if the table has an entry that matches it.
    if (!carrier || code.trimmed().isEmpty()) {
        m_engine.TellCashier(tr("Ο φορέας πληρωμής δεν βρέθηκε."), tr("ΑΓΝΩΣΤΟΣ ΦΟΡΕΑΣ"), QString(), 2);
        return false;
    }
    line.Name.setText(carrier->Description);
    line.CarrierId = carrier->Id;
    return true;
}

// Gets and checks the card or coupon data that the pay mode requires; any other kind of request is
// refused. The External state lasts while the data is asked for and checked, so failures after
// PushState leave the switch with break, never with return: each path must reach PopState.
bool TRetailPayments::CheckPaymentData(TPayLineRec &line)
{
    if (!m_engine.HostAnswers(RetailHostCall::GetPaymentData))
        return false;
    m_engine.PushState(S::External);
    bool ok = m_engine.Host().GetPaymentData(line.RequestKind, line);
    if (ok) {
        switch (line.RequestKind) {
        case RetailPayRequest::CreditCard: {
            const QString number = line.CardNo.text().trimmed();
            const QString expiry = line.CardExpiry.text().trimmed();
            if (number.isEmpty() || !IsDigits(number)) {
                m_engine.TellCashier(tr("Λανθασμένα στοιχεία πιστωτικής κάρτας"), tr("ΛΑΝΘΑΣΜΕΝΑ ΣΤΟΙΧΕΙΑ"),
                    tr("ΠΙΣΤΩΤΙΚΗΣ ΚΑΡΤΑΣ"), 2);
                ok = false;
                break;
            }
            if (!expiry.isEmpty()) {
                // Day, month and year from the first three groups of digits.
                static const QRegularExpression digits(QStringLiteral("\\d+"));
                QList<qint32> parts;
                for (auto it = digits.globalMatch(expiry); it.hasNext() && parts.size() < 3;)
                    parts << it.next().captured().toInt();
                QDateTime until;
                if (parts.size() == 3) {
                    // For example, "05/11/27" gives 5, 11 and 27, read as 5 November 2027. The
                    // card is accepted until noon of that day. An expiry with fewer than three
                    // groups, such as "11/27", stays invalid and is refused, while an empty one is
                    // not checked at all.
                    const qint32 year = parts[2] < 100 ? parts[2] + 2000 : parts[2];
                    until = QDateTime(QDate(year, parts[1], parts[0]), QTime(12, 0));
                }
                if (!until.isValid() || until <= QDateTime::currentDateTime()) {
                    m_engine.TellCashier(tr("Μη αποδεκτή ημερομηνία λήξης"), tr("ΜΗ ΑΠΟΔΕΚΤΗ ΚΑΡΤΑ"), tr("ΗΜΕΡΟΜΗΝΙΑ ΛΗΞΗΣ"), 2);
                    ok = false;
                    break;
                }
            }
            // Only the first six and the last four digits are ever kept.
            line.CardNo.setText(MaskCardNumber(number));
            break;
        }
        case RetailPayRequest::CreditCoupon:
            ok = HoldGiftVoucher(line);
            break;
        default:
            ok = false;
            break;
        }
    }
    // A refused card leaves no number or name on the line. A refused coupon keeps both, because
    // HoldGiftVoucher puts the reason in CardName for the cashier to read.
    if (!ok && line.RequestKind == RetailPayRequest::CreditCard) {
        line.CardNo.setText(QString());
        line.CardName.setText(QString());
    }
    // The expiry is needed only for the check above, so it is wiped whether the card passed or
    // not.
    ClearRecord(line.CardExpiry);
    m_engine.PopState();
    qint32 n = m_receipt.Header().PaymentCount;
    m_engine.Host().PaymentLineChanged(n);
    return ok;
}

// Asks for the voucher to be held for this payment's amount. Success needs both the Held outcome
// and a positive id, as the id is what later gives the voucher back or checks that it is still
// held. Held without an id ends in the default case, as an invalid voucher.
bool TRetailPayments::HoldGiftVoucher(TPayLineRec &line)
{
    const TGiftVoucherCheck check = m_engine.Host().CheckGiftVoucher(line.CardNo.text(), line.Amount);
    line.VoucherId = check.Result == TGiftVoucherCheck::Outcome::Held && check.Id > 0 ? check.Id : 0;
    if (line.VoucherId > 0)
        return true;
    QString text;
    QString display1;
    QString display2;
    switch (check.Result) {
    case TGiftVoucherCheck::Outcome::InUse:
        text = check.Holder.isEmpty() ? tr("Το κουπόνι το δεσμεύει αυτή τη στιγμή άλλο ταμείο")
                                      : tr("Το κουπόνι έχει δεσμευτεί για πληρωμή στο ταμείο %1").arg(check.Holder);
        display1 = tr("ΚΟΥΠΟΝΙ ΣΕ ΧΡΗΣΗ");
        break;
    case TGiftVoucherCheck::Outcome::AboveWorth:
        text = tr("Η πληρωμή υπερβαίνει την αξία του κουπονιού (%1)").arg(m_engine.AmountText(check.Worth).trimmed());
        display1 = tr("ΥΠΕΡΒΑΣΗ ΑΞΙΑΣ");
        display2 = tr("ΑΞΙΑ        :") + m_engine.AmountText(check.Worth);
        break;
    default:
        text = tr("Το κουπόνι δεν είναι έγκυρο");
        display1 = tr("ΜΗ ΑΠΟΔΕΚΤΟ ΚΟΥΠΟΝΙ");
        break;
    }
    // While the cashier reads why, the payment grid shows the refused line itself:
    // the coupon's pay mode, its number and the reason in its reason column.
    line.CardName.setText(display1);
    qint32 n = m_receipt.Header().PaymentCount;
    if (n > 0 && std::size_t(n) <= m_receipt.Payments().size()) {
        m_receipt.ChangePayment(std::size_t(n - 1), {}) = line;
        m_engine.Host().PaymentLineChanged(n);
    }
    m_engine.TellCashier(text, display1, display2, 2);
    return false;
}

// Clearing the id makes a second call harmless: a line can pass here from Pay and again from
// LeavePayment, and the voucher is released once.
void TRetailPayments::GiveBackGiftVoucher(TPayLineRec &line)
{
    if (line.VoucherId <= 0)
        return;
    m_engine.Host().ReleaseGiftVoucher(line.VoucherId);
    line.VoucherId = 0;
}

// Gets the provider's signature first and only then asks the terminal, so a failed signature means
// that no money was asked for. Unknown is kept apart from NotTaken because a terminal that gave no
// reply may still have charged the card.
TPaymentAnswer TRetailPayments::RunElectronicPayment(TPayLineRec &line)
{
    if (!m_engine.Host().RequestPayment(line.CurrencyAmount, m_eftText1, m_eftText2)) {
        m_engine.TellCashier(tr("Το αίτημα υπογραφής από τον πάροχο για την  πληρωμή απέτυχε."), tr("ΛΑΝΘΑΣΜΕΝΟΣ"),
            tr("ΤΡΟΠΟΣ ΠΛΗΡΩΜΗΣ"), 2);
        return TPaymentAnswer::NotTaken;
    }
    TCardTerminalReply reply;
    const bool ok = m_fiscal.DeviceRequest(RetailRequest::CardPayment,
        QString::number(RoundToDigits(m_engine.CurrencyDecimals(), line.CurrencyAmount), 'f', m_engine.CurrencyDecimals()),
        CardRequest(line), reply);
    if (ok)
        reply.CopyTo(line);
    // The terminal's window has closed: the till itself says why the payment was not made.
    if (!ok && !reply.NoReply && !reply.Refusal.isEmpty())
        m_engine.TellCashier(tr("Η πληρωμή %1 %2 δεν έγινε: %3.")
                                 .arg(line.Name.text().trimmed(), m_engine.AmountText(line.CurrencyAmount).trimmed(),
                                      reply.Refusal),
            tr("ΠΛΗΡΩΜΗ ΚΑΡΤΑΣ"), tr("ΔΕΝ ΕΓΙΝΕ"), 2);
    return ok ? TPaymentAnswer::Taken : reply.NoReply ? TPaymentAnswer::Unknown : TPaymentAnswer::NotTaken;
}

// Wraps the asking of a device for money. AskedAt is set and journaled before the call and cleared
// after the answer; meanwhile ChangePaymentLine refuses edits and RecalcPaid leaves the line out.
// True means the money was taken, but the line is not yet committed: CommitPayment does that.
bool TRetailPayments::TakePayment(std::size_t index, const std::function<TPaymentAnswer()> &take)
{
    m_receipt.ChangePayment(index, {}).AskedAt = quint32(QDateTime::currentSecsSinceEpoch());
    // Nothing is asked for that the journal cannot keep as asked.
    if (!m_journal.JournalAsked(qint32(index))) {
        m_receipt.ChangePayment(index, {}).AskedAt = 0;
        return false;
    }
    TPaymentAnswer answer = take();
    // Settled while AskedAt is still set, because the question to the cashier shows the time of
    // the request.
    if (answer == TPaymentAnswer::Unknown)
        answer = SettleAsked(m_receipt.Payments()[index]) ? TPaymentAnswer::Taken : TPaymentAnswer::NotTaken;
    m_receipt.ChangePayment(index, {}).AskedAt = 0;
    if (answer != TPaymentAnswer::Taken) {
        // The record written as asked must not outlive a payment that was not made.
        m_journal.DropAhead(JournalRecord::Payment, qint32(index));
        return false;
    }
    m_journal.JournalAnswered(qint32(index));
    return true;
}

// Decides whether a payment with an unknown answer was made; true counts it as taken. The terminal
// is asked first, by the payment's reference, and the cashier only when that gives no clear
// answer. The payment itself is not changed: the caller acts on the result.
bool TRetailPayments::SettleAsked(const TPayLineRec &payment)
{
    const bool card = payment.PayKind == RetailPayKind::Card && payment.EnablePos;
    const QString amount = m_engine.AmountText(payment.Amount).trimmed();
    // A record read through damage may hold no time it was asked (1).
    const QString when = payment.AskedAt > 1
        ? u' ' + tr("στις %1").arg(QDateTime::fromSecsSinceEpoch(payment.AskedAt).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
        : QString();
    const QString named = card
        ? tr("Η πληρωμή %1 %2 ζητήθηκε από το τερματικό καρτών %3%4 και η απάντησή του δεν είναι γνωστή.")
              .arg(payment.Name.text().trimmed(), amount)
              .arg(payment.EftTerminal)
              .arg(when)
        : tr("Η πληρωμή %1 %2 ζητήθηκε από το μηχάνημα μετρητών%3 και η απάντησή του δεν είναι γνωστή.")
              .arg(payment.Name.text().trimmed(), amount, when);
    // The card terminal tells by the payment's reference, where it can.
    if (card && payment.CardReference > 0) {
        const qint32 told = m_fiscal.AskCardTerminal(
            RetailRequest::CardPaymentTaken, QString::number(payment.CardReference), payment, CardRequest(payment));
        // 1 means the payment was made and 2 that it was not. Any other answer falls through to
        // the cashier's question.
        if (told == 1 || told == 2) {
            m_engine.TellCashier(named + QStringLiteral("\r\n")
                    + (told == 1 ? tr("Το τερματικό απαντά ότι η πληρωμή έγινε: μετρά ως εισπραγμένη.")
                                 : tr("Το τερματικό απαντά ότι η πληρωμή δεν έγινε: δεν μετρά στην απόδειξη.")),
                tr("ΠΛΗΡΩΜΗ ΚΑΡΤΑΣ"), told == 1 ? tr("ΕΓΙΝΕ") : tr("ΔΕΝ ΕΓΙΝΕ"), 1);
            return told == 1;
        }
    }
    T_RMessage question;
    SetMessage(named + QStringLiteral("\r\n")
            + (card ? tr("Δείχνει η απόδειξη του τερματικού ότι η πληρωμή έγινε;")
                    : tr("Δείχνει το μηχάνημα μετρητών ότι εισπράχθηκαν τα χρήματα;"))
            + QStringLiteral("\r\n") + tr("Ναι: μετρά ως εισπραγμένη. Όχι: δεν μετρά και ζητείται ξανά το υπόλοιπο."),
        tr("ΕΓΙΝΕ Η ΠΛΗΡΩΜΗ;"), payment.Name.text().trimmed().left(12) + u' ' + amount, 1, question);
    return m_engine.Confirm(question);
}

// Makes the working line a counted payment. force skips only the window's permission; the checks
// on the amounts still apply. When the window does not permit it, the line stays open for
// correction, while later failures drop it through LeavePayment.
bool TRetailPayments::CommitPayment(bool force)
{
    if (m_receipt.Payments().empty())
        return false;
    const std::size_t index = m_receipt.Payments().size() - 1;
    m_receipt.PointAtPayment(qint32(index + 1), {});
    if (!force && m_engine.Request(RetailRequest::MayCommitPayment) <= 0) {
        m_engine.Request(RetailRequest::PaymentsChanged);
        return false;
    }
    {
        TPayLineRec &line = m_receipt.ChangePayment(index, {});
        // Derived again because the line may have been edited since the mode was applied, and an
        // edit sets Amount and CurrencyAmount separately.
        if (SignWithTolerance(line.Rate) != 0)
            line.Amount = RoundToDigits(m_engine.CurrencyDecimals(), line.CurrencyAmount / line.Rate);
    }
    qint32 n = qint32(index + 1);
    m_engine.Host().PaymentLineChanged(n);
    const TPayLineRec line = m_receipt.Payments()[index];
    bool failed = true;
    if (SignWithTolerance(line.CurrencyAmount) < 0)
        m_engine.TellCashier(tr("Αρνητική είσπραξη"), tr("ΑΡΝΗΤΙΚΗ ΕΙΣΠΡΑΞΗ"), QString(), 2);
    else if (SignWithTolerance(line.CurrencyAmount) == 0
        && !(SignWithTolerance(m_receipt.Header().Total) == 0 && !m_engine.ZeroTotalForbidden()))
        m_engine.TellCashier(tr("Μηδενική είσπραξη"), tr("ΜΗΔΕΝΙΚΗ ΕΙΣΠΡΑΞΗ"), QString(), 2);
    else if (SignWithTolerance(line.Amount) < 0)
        m_engine.TellCashier(tr("Αρνητική είσπραξη"), tr("ΑΡΝΗΤΙΚΗ"), tr("ΕΙΣΠΡΑΞΗ"), 2);
    else
        failed = false;
    // The total is printed before the first payment only, as later ones find the state already at
    // Payment. It comes after the checks, so a refused amount does not print it.
    if (!failed && m_receipt.State() == S::Subtotal)
        failed = !m_engine.PrintTotal();
    // A payment whose money was taken is in the journal already and stays on
    // the receipt whatever the journal does now; the cashier is told when it fails.
    if (!failed && !m_journal.HoldsAhead(JournalRecord::Payment, qint32(index)) && !m_journal.JournalReady())
        failed = true;
    if (!failed && !line.Committed) {
        const bool foreign = SignWithTolerance(line.Rate - 1.0) != 0;
        const QString line1 = line.Name.text().left(12).leftJustified(12, u' ') + u':' + m_engine.AmountText(line.CurrencyAmount);
        // The second display line shows the card's name for a card, or the euro value when the
        // rate is not 1.
        const QString line2 = line.PayKind == RetailPayKind::Card ? line.CardName.text()
            : foreign                           ? tr("ΕΥΡΩ        :") + m_engine.AmountText(line.Amount)
                                                : QString();
        m_engine.ShowPrompt(line1, line1, line2, true, true);
        m_receipt.PointAtPayment(qint32(index + 1), {});
        failed = !m_journal.JournalThenSend(JournalRecord::Payment, qint32(index), RetailRequest::SendPaymentLine);
    }
    if (failed) {
        LeavePayment();
        return false;
    }
    m_engine.Request(RetailRequest::PaymentsChanged);
    // Set before RecalcPaid, which counts committed lines only.
    m_receipt.ChangePayment(index, {}).Committed = 1;
    // The payment's record before the state record that counts it as paid.
    m_journal.WriteCommitted(JournalRecord::Payment, qint32(index), m_journal.TakeJournaledPosition(JournalRecord::Payment, qint32(index)));
    RecalcPaid();
    m_engine.Request(RetailRequest::TotalsChanged);
    m_engine.SetState(S::Payment);
    m_engine.ShowPaymentLine(m_receipt.Payments()[index]);
    // The new working line now stands last, so the list's end no longer means the payment just
    // made. CompleteReceipt is called after each commit, even with a balance still due.
    PreparePaymentLine();
    m_closing.CompleteReceipt();
    return true;
}

// The pay mode's code follows the first seven characters of the command. Without one, the typed
// digits are taken as the code and flushed, or Pay would read them again as the amount. With a
// code in the command, the typed keys stay and become the amount.
void TRetailPayments::PaymentCommand(const QString &command)
{
    qint32 code = 0;
    if (!ParseInteger(command.mid(7).trimmed(), code))
        code = 0;
    if (code == 0 && !m_engine.TypedKeys().isEmpty()) {
        qint32 typed = 0;
        if (ParseKeysInteger(m_engine.TypedKeys(), typed)) {
            code = typed;
            m_engine.FlushInput();
        }
    }
    if (m_receipt.State() == S::Subtotal || m_receipt.State() == S::Payment)
        Pay(code);
}

// Registers a collection against an invoice. After the first seven characters the command holds
// device number, terminal and name, so "2,5,CARD" gives device 2, terminal 5 and the name CARD;
// missing numbers count as 0. Each way out calls finish, which drops all the receipt's payments
// and not just the one added here.
void TRetailPayments::PrePay(const QString &command)
{
    const QStringList parts = command.mid(7).split(u',');
    qint32 deviceNo = 0;
    qint32 terminal = 0;
    if (!ParseInteger(parts.value(0).trimmed(), deviceNo))
        deviceNo = 0;
    if (!ParseInteger(parts.value(1).trimmed(), terminal))
        terminal = 0;
    const QString name = parts.value(2);
    const auto finish = [this] {
        DropPayments();
    };
    if (!m_engine.HostAnswers(RetailHostCall::RegisterCollection)) {
        finish();
        return;
    }
    QString text = KeyCodesToText(m_engine.TypedKeys());
    if (text.isEmpty() && !m_engine.AskText(tr("Αξία είσπραξης"), tr("Αξία είσπραξης"), tr("Αξία είσπραξης:"), 1, text)) {
        finish();
        return;
    }
    double amount = 0.0;
    // Points become commas first, so 12.50 and 12,50 are read alike.
    if (text.isEmpty() || !ParseNumber(text.replace(u'.', u','), amount)) {
        finish();
        return;
    }
    if (amount > 0) {
        QString invoice;
        if (!m_engine.AskText(tr("Τιμολόγιο"), tr("Τιμολόγιο"), tr("Αριθμός τιμολόγιου:"), 1, invoice) || invoice.isEmpty()) {
            finish();
            return;
        }
        if (m_engine.Host().RegisterCollection(invoice, amount)) {
            // This line exists only so that the device has a payment to receive. It is never
            // committed, so RecalcPaid would not count it, and finish removes it.
            TPayLineRec line;
            ClearRecord(line);
            line.Amount = amount;
            line.DeviceNo = deviceNo;
            line.EftTerminal = terminal;
            line.Name.setText(name);
            m_receipt.AddPayment(line, {});
            m_receipt.PointAtPayment(qint32(m_receipt.Payments().size()), {});
            m_fiscal.DeviceRequest(
                RetailRequest::SendPaymentLine, m_receipt.Payments().back(), CardRequest(m_receipt.Payments().back()));
            m_fiscal.DeviceRequest(RetailRequest::CloseCollection);
        }
    }
    finish();
}

void TRetailPayments::CloseReceiptCommand()
{
    m_closing.CloseReceipt();
}
