#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstring>

using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

void T_Retail::TellCashier(const QString &text, const QString &line1, const QString &line2, quint8 kind)
{
    T_RMessage message;
    SetMessage(text, line1, line2, kind, message);
    ShowMessage(message);
}

bool T_Retail::Start()
{
    // One till to a journal: a second one, in this process or another, touches
    // neither the journal nor the device.
    if (!Journal.Claim()) {
        TellCashier(Journal.Refusal(), tr("ΤΟ ΤΑΜΕΙΟ"), tr("ΔΕΝ ΞΕΚΙΝΑ"), 2);
        return false;
    }
    Receipt.ChangeState(S::Unknown, {});
    m_shift = false;
    if (!InitDevice()) {
        Journal.ReleaseClaim();
        return false;
    }
    SetState(S::Closed);
    Recover();
    return true;
}

bool T_Retail::InitDevice()
{
    if (!HostAnswers(RetailHostCall::Command))
        return false;
    if (!Fiscal.DeviceRequest(RetailRequest::ConnectDevice) || !Fiscal.DeviceRequest(RetailRequest::RefreshDeviceState))
        return false;
    const bool ok = Request(RetailRequest::StatusPanels) > 0;
    Fiscal.DeviceRequest(RetailRequest::FooterLines);
    if (Lines.LineSettings().BarcodeCheck.size() < 3)
        Lines.SetupLineSettings().BarcodeCheck = Lines.LineSettings().BarcodeCheck.leftJustified(3, u'0');
    return ok;
}

void T_Retail::Recover()
{
    const bool deviceOpen = Request(RetailRequest::DeviceReceiptOpen) > 0;
    Recovering = true;
    // Once the journal's receipt is resolved, the vouchers its payments hold stay
    // held and every other voucher this till holds goes back: a payment taken
    // before the kill that the journal never kept, a receipt the journal lost.
    const auto finish = [this] {
        Host().KeepGiftVouchers(Receipt.HeldVouchers());
        Recovering = false;
    };
    if (Journal.Path().isEmpty() || !QFile::exists(Journal.Path())) {
        if (deviceOpen && !Fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt))
            Fiscal.DeviceRequest(RetailRequest::CloseReceiptInCash);
        finish();
        return;
    }
    if (!Journal.ReadJournal()) {
        // A journal still there was not read: its receipt keeps what it holds.
        if (QFile::exists(Journal.Path()))
            Recovering = false;
        else
            finish();
        return;
    }
    Request(RetailRequest::RecoveryKept);
    Request(RetailRequest::TransactionChanged);
    Request(RetailRequest::TotalsChanged);
    Request(RetailRequest::HeaderChanged);
    ShowStatePrompt();
    // The till left the closed state of its start for the journal's, with the
    // journal's operator logged in: the window shows that operator and state.
    Host().StateChanged(S::Closed);
    NoReceipt = false;
    LockedAtRecovery = false;
    switch (Receipt.State()) {
    case S::Sales:
    case S::Subtotal:
    case S::Payment:
        ResolveRecoveredReceipt(deviceOpen);
        break;
    case S::Voiding:
        Closing.VoidReceipt();
        SetState(S::Closed);
        break;
    case S::Stored:
        Journal.DeleteJournal();
        SetState(S::Closed);
        break;
    case S::DeviceClosed:
        // The device closed it already, paid or in cash (CLOSERECEIPT, less paid
        // than due): only the store and the end are left. One the database still
        // refuses waits in state 8 for the cashier's next key; so does one read
        // back around damage, which would be stored short of what the device
        // printed: the cashier answers first (ExecuteCommand).
        if (!Journal.ProvenWhole())
            break;
        Closing.FinishCompletion(Receipt.EndKind() == ReceiptEndKind::Finished);
        if (Receipt.State() != S::DeviceClosed)
            SetState(S::Closed);
        break;
    case S::Locked:
        LockedAtRecovery = true;
        break;
    default:
        break;
    }
    if (Receipt.State() == S::Sales || Receipt.State() == S::Subtotal || Receipt.State() == S::Payment) {
        // The window's line views are built again from the recovered lines.
        for (qint32 n = 1; n <= qint32(Receipt.Lines().size()); ++n) {
            qint32 line = n;
            Host().SaleLineChanged(line);
        }
        if (Receipt.State() != S::Sales) {
            for (qint32 n = 1; n <= qint32(Receipt.Payments().size()); ++n) {
                qint32 line = n;
                Host().PaymentLineChanged(line);
            }
        } else {
            BeginNewLine();
        }
    }
    SendTillActivity();
    finish();
}

void T_Retail::ResolveRecoveredReceipt(bool deviceOpen)
{
    switch (Receipt.EndKind()) {
    case ReceiptEndKind::Finished:
    case ReceiptEndKind::ClosedInCash:
        // Read back around damage, it is stored only at the cashier's key.
        if (Journal.EndWaits())
            return;
        if (FinishJournaledEnd(deviceOpen))
            SetState(S::Closed);
        return;
    case ReceiptEndKind::Voided:
        // Voided on the device already unless the device still has it open.
        Receipt.MarkVoid(true, {});
        if (!deviceOpen)
            SetState(S::Voiding);
        Closing.VoidReceipt();
        if (Receipt.State() == S::Free)
            SetState(S::Closed);
        return;
    default:
        break;
    }
    // Still open: what the device printed of it is not known (the till may have
    // stopped after the device took a line or a payment and before the journal
    // kept it). The device's receipt is voided and the receipt is kept whole for
    // the cashier: its lines and payments all go to the device in one batch when
    // it is completed.
    if (deviceOpen && !Fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt)) {
        TellCashier(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
        return;
    }
    Receipt.MarkDeviceReceiptOpen(false, {});
    Receipt.SendAllAtClosing({});
    Journal.WriteJournal(JournalRecord::Status, -1, -1);
    // Nothing of it went to the device: a voucher whose hold went meanwhile pays no part of it.
    Payments.DropVouchersNoLongerHeld();
    // A receipt the journal did not prove whole is the cashier's to finish.
    if (Receipt.State() == S::Payment && Journal.ProvenWhole())
        Closing.CompleteReceipt();
}

bool T_Retail::FinishJournaledEnd(bool deviceOpen)
{
    if (deviceOpen) {
        const RetailRequest close = Receipt.EndKind() == ReceiptEndKind::Finished
            ? RetailRequest::FinishDeviceReceipt
            : RetailRequest::CloseReceiptInCash;
        if (!Fiscal.FiscalRequest(close)) {
            TellCashier(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
    }
    SetState(S::DeviceClosed);
    Closing.FinishCompletion(Receipt.EndKind() == ReceiptEndKind::Finished);
    return Receipt.State() != S::DeviceClosed;
}

bool T_Retail::OpenDeviceReceipt()
{
    Receipt.MarkDeviceReceiptOpen(Request(RetailRequest::DeviceReceiptOpen) > 0, {});
    bool result = true;
    if (!Receipt.DeviceReceiptOpen()) {
        if (!Receipt.Header().Fiscal)
            ReceiptFlags |= 1;
        result = Fiscal.DeviceRequest(RetailRequest::SelectClerk) && Fiscal.FiscalRequest(RetailRequest::OpenDeviceReceipt);
    }
    Fiscal.DeviceRequest(RetailRequest::NextReceiptNo);
    Receipt.MarkDeviceReceiptOpen(Request(RetailRequest::DeviceReceiptOpen) > 0, {});
    // A number the receipt's series holds already is told now, before anything is
    // sold or paid; the device's receipt under it is voided and no receipt opens.
    if (const QString taken = Host().TakenReceiptNumber(); !taken.isEmpty()) {
        TellCashier(taken, tr("ΑΡΙΘΜΟΣ ΑΠΟΔΕΙΞΗΣ"), tr("ΥΠΑΡΧΕΙ ΗΔΗ"), 2);
        if (Receipt.DeviceReceiptOpen() && Fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt))
            Receipt.MarkDeviceReceiptOpen(Request(RetailRequest::DeviceReceiptOpen) > 0, {});
        return false;
    }
    if (Receipt.DeviceReceiptOpen())
        SetState(S::Sales);
    return result;
}

bool T_Retail::PrintTotal()
{
    return Fiscal.DeviceRequest(RetailRequest::NextReceiptNo) && Fiscal.FiscalRequest(RetailRequest::PrintTotal);
}

void T_Retail::ResetReceipt()
{
    if (Resetting)
        return;
    Resetting = true;
    Receipt.Clear({});
    CommentText.clear();
    Closing.StartReceipt();
    Loyalty.StartReceipt();
    GiftIndex = -1;
    Payments.StartReceipt();
    Session.StartReceipt();
    Request(RetailRequest::ClearReceiptViews);
    Request(RetailRequest::HeaderChanged);
    InputMode = 0;
    Receipt.SetFiscalMode(ReceiptFiscalMode::Immediate, {});
    if (Receipt.Header().TransType <= 0)
        Receipt.SetTransactionType(1, {});
    for (const TRetailTransType &type : Session.TransTypes()) {
        if (type.Id != Receipt.Header().TransType)
            continue;
        Receipt.TakeTransactionType(type, TrainingMode, {});
        Session.SetTransactionDocKind(type.DocKind);
        break;
    }
    ReceiptFlags = Settings().DefaultReceiptFlags;
    Request(RetailRequest::TransactionChanged);
    Request(RetailRequest::TotalsChanged);
    Resetting = false;
    if (Request(RetailRequest::DeviceReceiptOpen) > 0) {
        TellCashier(tr("Υπάρχει ανοιχτή απόδειξη"), tr("ΥΠΑΡΧΕΙ ΑΝΟΙΚΤΗ"), tr("ΑΠΟΔΕΙΞΗ"), 1);
    }
}

bool T_Retail::BeginNewLine()
{
    if (Resetting)
        return false;
    if (!Receipt.Lines().empty() && !Receipt.Lines().back().rec.Committed)
        return false;
    Receipt.OpenLine({});
    InCallback = true;
    Request(RetailRequest::NewLineOpened);
    InCallback = false;
    InputMode = 1;
    return true;
}

void T_Retail::RefreshReceipt()
{
    InCallback = true;
    Request(RetailRequest::ReceiptRefreshed);
    InCallback = false;
    Receipt.DropOpenLine({});
    RecalcReceiptTotals();
    BeginNewLine();
}

bool T_Retail::AskVoidAfterDeviceError(bool &voided)
{
    voided = false;
    Receipt.MarkDeviceReceiptOpen(Request(RetailRequest::DeviceReceiptOpen) > 0, {});
    T_RMessage question;
    SetMessage(tr("Παρουσιάστηκε σφάλμα στο ταμειακό σύστημα.\r\nΝα ακυρωθεί το τρέχον δελτίο;"),
        tr("ΣΦΑΛΜΑ ΕΚΔΟΣΗΣ ΑΠΟΔΕΙΞΗΣ"), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;"), 1, question);
    if (!Confirm(question))
        return false;
    if (!Receipt.DeviceReceiptOpen()) {
        Closing.VoidReceipt();
        voided = true;
        return true;
    }
    if (Fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt)) {
        Closing.VoidReceipt();
        voided = true;
        return true;
    }
    TellCashier(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
    return true;
}

bool T_Retail::SendBatchedLines()
{
    // Without a window to answer the question a failed line could only be retried
    // for ever; the sending stops instead and the receipt stays as it is.
    bool voided = false;
    if (Receipt.FiscalMode() == ReceiptFiscalMode::AtClosing) {
        Fiscal.DeviceRequest(RetailRequest::OpenDeviceReceipt);
        for (std::size_t i = 0; i < Receipt.Lines().size(); ++i) {
            if (!Receipt.Lines()[i].rec.Committed)
                continue;
            Receipt.PointAtLine(qint32(i + 1), {});
            while (!Fiscal.DeviceRequest(RetailRequest::SendSaleLine, Receipt.Lines()[i].rec)) {
                if (!HostAnswers(RetailHostCall::Confirm))
                    return false;
                AskVoidAfterDeviceError(voided);
                if (voided)
                    return false;
            }
        }
    }
    if (!Fiscal.DeviceRequest(RetailRequest::PrintTotal))
        return false;
    bool last = Fiscal.DeviceRequest(RetailRequest::NextReceiptNo);
    for (std::size_t i = 0; i < Receipt.Payments().size(); ++i) {
        if (!Receipt.Payments()[i].Committed)
            continue;
        Receipt.PointAtPayment(qint32(i + 1), {});
        while (!(last = Fiscal.DeviceRequest(
                     RetailRequest::SendPaymentLine, Receipt.Payments()[i], Payments.CardRequest(Receipt.Payments()[i])))) {
            if (!HostAnswers(RetailHostCall::Confirm))
                return false;
            const bool answeredYes = AskVoidAfterDeviceError(voided);
            if (voided) {
                Fiscal.DeviceRequest(RetailRequest::CutPaper);
                return false;
            }
            if (answeredYes)
                continue;
            TPayLineRec &payment = Receipt.ChangePayment(i, {});
            if (!IsEftTerminal(payment.EftTerminal))
                continue;
            T_RMessage question;
            SetMessage(tr("Να γίνει η πληρωμή με μετρητά;"), QString(), QString(), 1, question);
            if (Confirm(question)) {
                payment.PmCode = 1;
                payment.EftTerminal = RetailEftTerminal::None;
                qint32 line = qint32(i + 1);
                Host().PaymentLineChanged(line);
                ShowPaymentLine(payment);
            }
        }
    }
    return last;
}

const TPosTableEntry *T_Retail::FindTableEntry(qint32 type, qint32 number, const QString &code) const
{
    for (const TPosTableEntry &entry : Settings().PosTables) {
        if (entry.Type == type && entry.TableNo == number && (code.isEmpty() || entry.Code == code))
            return &entry;
    }
    return nullptr;
}

qint32 T_Retail::CountTableEntries(qint32 type, qint32 number) const
{
    qint32 count = 0;
    for (const TPosTableEntry &entry : Settings().PosTables) {
        if (entry.Type == type && entry.TableNo == number)
            ++count;
    }
    return count;
}

bool T_Retail::PrintGiftList()
{
    TStrList lines;
    const QString stars(Settings().LineWidth, u'*');
    QString title = tr(" ΛΙΣΤΑ ΔΩΡΩΝ ");
    CenterText(title, u'*');
    lines.Add(stars);
    lines.Add(title);
    lines.Add(stars);
    for (const auto &sale : Receipt.Lines()) {
        if (sale.rec.Committed && sale.rec.Kind == SaleLineKind::Sale && !sale.components.isEmpty()
            && !sale.giftLinks.isEmpty())
            lines.Add(sale.rec.Description.text());
    }
    if (lines.Count() <= 3)
        return false;
    Host().PrintLines(lines);
    return true;
}

// ---- The receipt's totals ----

void T_Retail::RecalcSaleLine(qint32 n)
{
    if (Receipt.Lines().empty())
        return;
    const std::size_t index = n <= 0 ? Receipt.Lines().size() - 1 : std::size_t(n - 1);
    if (index >= Receipt.Lines().size())
        return;
    m_totals.SetContext(Receipt.Header(), Settings().CurrencyDecimals, Settings().VatTable);
    m_totals.ComputeLine(Receipt.ChangeLine(index, {}));
}

bool T_Retail::CheckReceiptTrustingCommitted(T_RMessage &message)
{
    m_totals.SetTrustCommitted(true);
    const bool ok = CheckReceiptLines(message);
    m_totals.SetTrustCommitted(false);
    return ok;
}

void T_Retail::ComputeTotalsTrustingCommitted()
{
    m_totals.SetTrustCommitted(true);
    RecalcReceiptTotals();
    m_totals.SetTrustCommitted(false);
}

void T_Retail::RecalcReceiptTotals()
{
    m_totals.SetContext(Receipt.Header(), Settings().CurrencyDecimals, Settings().VatTable);
    Receipt.Recalc(m_totals, {});
}

bool T_Retail::CheckReceiptLines(T_RMessage &message)
{
    RecalcReceiptTotals();
    bool ok = true;
    const auto fail = [&](const QString &text, const QString &line1) {
        SetMessage(text, line1, QString(), 2, message);
        ok = false;
    };
    const auto serve = [](double &check, double amount, double &rest) {
        if (SignWithTolerance(check + rest - amount) > 0) {
            rest -= amount - check;
            check = amount;
        } else {
            check += rest;
            rest = 0.0;
        }
    };
    for (std::size_t i = 0; i < Receipt.Lines().size(); ++i) {
        TSalesRec &line = Receipt.ChangeLine(i, {}).rec;
        if (!Receipt.Lines()[i].memo.SlotFound) {
            const QString letter = line.VatCode ? VatCodeText(line.VatCode) : QString();
            fail(tr("Ανύπαρκτη κατηγορία ΦΠΑ (") + letter + u')', tr("ΛΑΘΟΣ ΚΑΤΗΓ. ΦΠΑ(") + letter + u')');
        }
        line.VoidCheck = 0.0;
        if (line.Kind == SaleLineKind::Void) {
            double rest = -line.Quantity;
            const auto tryServe = [&](std::size_t j) {
                TSalesRec &sale = Receipt.ChangeLine(j, {}).rec;
                if (sale.PriceId == line.PriceId && sale.Price == line.Price
                    && sale.Kind == SaleLineKind::Sale)
                    serve(sale.VoidCheck, sale.Quantity, rest);
            };
            const qint32 named = line.VoidOf;
            if (named >= 1 && std::size_t(named) <= Receipt.Lines().size() && std::size_t(named) != i + 1)
                tryServe(std::size_t(named - 1));
            for (std::size_t j = i; j-- > 0 && SignWithTolerance(rest) != 0;) {
                if (qint32(j + 1) != named)
                    tryServe(j);
            }
            if (SignWithTolerance(rest) != 0)
                fail(tr("Μη επιτρεπτή ακύρωση\r\nΗ ποσότητα υπερβαίνει την αντίστοιχη της πώλησης"),
                     tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΑΚΥΡΩΣΗ"));
        }
        line.DiscountCheck = 0.0;
        if (IsItemDiscountKind(line.Kind)) {
            double rest = -(line.Value - line.DiscountAmount);
            const qint32 named = line.DiscountOf;
            if (named >= 1 && std::size_t(named) <= Receipt.Lines().size()) {
                TSalesRec &sale = Receipt.ChangeLine(std::size_t(named - 1), {}).rec;
                if (sale.PriceId == line.PriceId && sale.Kind == SaleLineKind::Sale)
                    serve(sale.DiscountCheck, sale.Value, rest);
            }
            if (SignWithTolerance(rest) != 0)
                fail(tr("Μη επιτρεπτή έκπτωση\r\nΗ αξία υπερβαίνει την αντίστοιχη της πώλησης"),
                     tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΕΚΠΤΩΣΗ"));
        }
    }
    if (ok) {
        for (int slot = 1; slot <= 8; ++slot) {
            if (SignWithTolerance(Receipt.Header().GrossByVat[slot - 1]) < 0) {
                const QString letter = Settings().VatTable[std::size_t(slot)].Letter;
                fail(tr("Αρνητικό σύνολο κατηγορίας ΦΠΑ (") + letter + u')', tr("ΑΡΝΗΤΙΚΟ ΣΥΝΟΛΟ (") + letter + u')');
                break;
            }
        }
    }
    // What the device would close must be what the tax platform can take: its
    // lines by VAT rate and classification, none below zero.
    if (ok) {
        const QString platform = Host().PlatformRefusal(false);
        if (!platform.isEmpty())
            fail(platform, tr("ΑΡΝΗΤΙΚΟ ΣΥΝΟΛΟ ΑΑΔΕ"));
    }
    if (ok)
        Lines.RepriceLines();
    return ok;
}
