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

void T_Retail::Notify(const QString &text, const QString &line1, const QString &line2, quint8 kind)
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
        Notify(Journal.Refusal(), tr("ΤΟ ΤΑΜΕΙΟ"), tr("ΔΕΝ ΞΕΚΙΝΑ"), 2);
        return false;
    }
    Receipt.Status.State = S::Unknown;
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
    if (Journal.Path().isEmpty() || !QFile::exists(Journal.Path())) {
        if (deviceOpen && !Fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt))
            Fiscal.DeviceRequest(RetailRequest::CloseReceiptInCash);
        Recovering = false;
        return;
    }
    if (!Journal.ReadJournal()) {
        Recovering = false;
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
    switch (Receipt.Status.State) {
    case S::Sales:
    case S::Subtotal:
    case S::Payment:
        ResolveRecoveredReceipt(deviceOpen);
        break;
    case S::Voiding:
        VoidReceipt();
        SetState(S::Closed);
        break;
    case S::Stored:
        Journal.DeleteJournal();
        SetState(S::Closed);
        break;
    case S::DeviceClosed:
        CompleteReceipt();
        SetState(S::Closed);
        break;
    case S::Locked:
        LockedAtRecovery = true;
        break;
    default:
        break;
    }
    if (Receipt.Status.State == S::Sales || Receipt.Status.State == S::Subtotal || Receipt.Status.State == S::Payment) {
        // The window's line views are built again from the recovered lines.
        for (qint32 n = 1; n <= qint32(Receipt.SaleLines.size()); ++n) {
            qint32 line = n;
            Host().SaleLineChanged(line);
        }
        if (Receipt.Status.State != S::Sales) {
            for (qint32 n = 1; n <= qint32(Receipt.PaymentLines.size()); ++n) {
                qint32 line = n;
                Host().PaymentLineChanged(line);
            }
        } else {
            BeginNewLine();
        }
    }
    SendTillActivity();
    Recovering = false;
}

void T_Retail::ResolveRecoveredReceipt(bool deviceOpen)
{
    switch (Receipt.Status.EndKind) {
    case ReceiptEndKind::Finished:
    case ReceiptEndKind::ClosedInCash:
        // Paid, and every line and payment reached the device before the end kind
        // was written: at most the device's closing is missing, never sent again.
        if (deviceOpen) {
            const RetailRequest close = Receipt.Status.EndKind == ReceiptEndKind::Finished
                ? RetailRequest::FinishDeviceReceipt
                : RetailRequest::CloseReceiptInCash;
            if (!Fiscal.FiscalRequest(close)) {
                Notify(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
                return;
            }
        }
        SetState(S::DeviceClosed);
        FinishCompletion(Receipt.Status.EndKind == ReceiptEndKind::Finished);
        SetState(S::Closed);
        return;
    case ReceiptEndKind::Voided:
        // Voided on the device already unless the device still has it open.
        Receipt.Status.Receipt.VoidMark = 1;
        if (!deviceOpen)
            SetState(S::Voiding);
        VoidReceipt();
        if (Receipt.Status.State == S::Free)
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
        Notify(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
        return;
    }
    Receipt.Status.DeviceReceiptOpen = 0;
    if (Receipt.Status.FiscalMode != ReceiptFiscalMode::NoDevice)
        Receipt.Status.FiscalMode = ReceiptFiscalMode::AtClosing;
    Journal.WriteJournal(JournalRecord::Status, -1, -1);
    // A receipt that lost lines to damage is the cashier's to finish.
    if (Receipt.Status.State == S::Payment && Journal.LostLines() == 0)
        CompleteReceipt();
}

bool T_Retail::OpenDeviceReceipt()
{
    Receipt.Status.DeviceReceiptOpen = Request(RetailRequest::DeviceReceiptOpen) > 0 ? 1 : 0;
    bool result = true;
    if (!Receipt.Status.DeviceReceiptOpen) {
        if (!Receipt.Status.Receipt.Fiscal)
            ReceiptFlags |= 1;
        result = Fiscal.DeviceRequest(RetailRequest::SelectClerk) && Fiscal.FiscalRequest(RetailRequest::OpenDeviceReceipt);
    }
    Fiscal.DeviceRequest(RetailRequest::NextReceiptNo);
    Receipt.Status.DeviceReceiptOpen = Request(RetailRequest::DeviceReceiptOpen) > 0 ? 1 : 0;
    if (Receipt.Status.DeviceReceiptOpen)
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
    ClearRecord(Receipt.Status.Receipt);
    std::memset(Receipt.Status.Customer, 0, sizeof Receipt.Status.Customer);
    Receipt.Status.EndKind = ReceiptEndKind::Open;
    CommentText.clear();
    ReceiptSaved = false;
    SlipPrinted = false;
    Receipt.SaleLines.clear();
    Receipt.PaymentLines.clear();
    Loyalty.StartReceipt();
    GiftIndex = -1;
    Payments.StartReceipt();
    Session.StartReceipt();
    Request(RetailRequest::ClearReceiptViews);
    Request(RetailRequest::HeaderChanged);
    InputMode = 0;
    Receipt.Status.FiscalMode = ReceiptFiscalMode::Immediate;
    TReceiptRec &receipt = Receipt.Status.Receipt;
    if (receipt.TransType <= 0)
        receipt.TransType = 1;
    for (const TRetailTransType &type : Session.TransTypes()) {
        if (type.Id != receipt.TransType)
            continue;
        Receipt.Status.FiscalMode = type.FiscalMode;
        receipt.TransName.setText(type.Name);
        receipt.TransSeries = type.Series;
        receipt.ReceiptKind = type.ReceiptKind;
        receipt.CheckAfm = type.CheckAfm;
        receipt.Fiscal = type.Fiscal;
        receipt.Packing = type.Packing;
        receipt.EnableInvoice = type.EnableInvoice;
        receipt.ShowDiscounts = type.ShowDiscounts;
        receipt.Print = type.Print;
        receipt.ReqCode = type.ReqCode;
        Session.SetTransactionDocKind(type.DocKind);
        break;
    }
    if (TrainingMode)
        receipt.Fiscal = 0;
    ReceiptFlags = Settings().DefaultReceiptFlags;
    Request(RetailRequest::TransactionChanged);
    Request(RetailRequest::TotalsChanged);
    Resetting = false;
    if (Request(RetailRequest::DeviceReceiptOpen) > 0) {
        Notify(tr("Υπάρχει ανοιχτή απόδειξη"), tr("ΥΠΑΡΧΕΙ ΑΝΟΙΚΤΗ"), tr("ΑΠΟΔΕΙΞΗ"), 1);
    }
}

bool T_Retail::BeginNewLine()
{
    if (Resetting)
        return false;
    if (!Receipt.SaleLines.empty() && !Receipt.SaleLines.back()->rec.Committed)
        return false;
    Receipt.SaleLines.push_back(std::make_unique<TSaleLine>());
    Receipt.Status.Receipt.SaleCount = qint32(Receipt.SaleLines.size());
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
    if (!Receipt.SaleLines.empty() && !Receipt.SaleLines.back()->rec.Committed)
        Receipt.SaleLines.pop_back();
    Receipt.Status.Receipt.SaleCount = qint32(Receipt.SaleLines.size());
    RecalcReceiptTotals();
    BeginNewLine();
}

bool T_Retail::AskVoidAfterDeviceError(bool &voided)
{
    voided = false;
    Receipt.Status.DeviceReceiptOpen = Request(RetailRequest::DeviceReceiptOpen) > 0 ? 1 : 0;
    T_RMessage question;
    SetMessage(tr("Παρουσιάστηκε σφάλμα στο ταμειακό σύστημα.\r\nΝα ακυρωθεί το τρέχον δελτίο;"),
        tr("ΣΦΑΛΜΑ ΕΚΔΟΣΗΣ ΑΠΟΔΕΙΞΗΣ"), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;"), 1, question);
    if (!Confirm(question))
        return false;
    if (!Receipt.Status.DeviceReceiptOpen) {
        VoidReceipt();
        voided = true;
        return true;
    }
    if (Fiscal.DeviceRequest(RetailRequest::VoidDeviceReceipt)) {
        VoidReceipt();
        voided = true;
        return true;
    }
    Notify(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
    return true;
}

bool T_Retail::SendBatchedLines()
{
    // Without a window to answer the question a failed line could only be retried
    // for ever; the sending stops instead and the receipt stays as it is.
    bool voided = false;
    if (Receipt.Status.FiscalMode == ReceiptFiscalMode::AtClosing) {
        Fiscal.DeviceRequest(RetailRequest::OpenDeviceReceipt);
        for (std::size_t i = 0; i < Receipt.SaleLines.size(); ++i) {
            if (!Receipt.SaleLines[i]->rec.Committed)
                continue;
            Receipt.Status.Receipt.SaleCount = qint32(i + 1);
            while (!Fiscal.DeviceRequest(RetailRequest::SendSaleLine, Receipt.SaleLines[i]->rec)) {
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
    for (std::size_t i = 0; i < Receipt.PaymentLines.size(); ++i) {
        if (!Receipt.PaymentLines[i].Committed)
            continue;
        Receipt.Status.Receipt.PaymentCount = qint32(i + 1);
        while (!(last = Fiscal.DeviceRequest(RetailRequest::SendPaymentLine, Receipt.PaymentLines[i]))) {
            if (!HostAnswers(RetailHostCall::Confirm))
                return false;
            const bool answeredYes = AskVoidAfterDeviceError(voided);
            if (voided) {
                Fiscal.DeviceRequest(RetailRequest::CutPaper);
                return false;
            }
            if (answeredYes)
                continue;
            TPayLineRec &payment = Receipt.PaymentLines[i];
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

void T_Retail::FinishCompletion(bool markVouchers)
{
    if (Receipt.Status.State == S::DeviceClosed) {
        if (!ReceiptSaved)
            StoreReceipt(true);
        if (ReceiptSaved)
            FinishStore(true);
        SetState(S::Stored);
    }
    if (Receipt.Status.State == S::Stored) {
        Request(RetailRequest::InputDisabled);
        Request(RetailRequest::InputEnabled);
        if (markVouchers)
            UseGiftVouchers();
        Journal.DeleteJournal();
        Receipt.Status.DeviceReceiptOpen = 0;
        SetState(S::Change);
        if (markVouchers)
            Session.ClearOrderConversions();
    }
}

bool T_Retail::CompleteReceipt()
{
    const RetailState state = Receipt.Status.State;
    if (SignWithTolerance(Receipt.Status.Receipt.Paid - Receipt.Status.Receipt.Total) < 0
        || (state != S::Payment && state != S::Stored && state != S::DeviceClosed))
        return false;
    if (state == S::Payment) {
        if (WaitsForClosing(Receipt.Status.FiscalMode) && (!JournalTakesTheEnd() || !SendBatchedLines()))
            return false;
        if (Settings().DrawerOpenWhen == RetailDrawerOpen::BeforeDeviceCloses)
            Fiscal.DeviceRequest(RetailRequest::OpenDrawer);
        ShowChange();
        if (!JournalReceiptEnd(ReceiptEndKind::Finished))
            return false;
        if (!StoreReceipt(true))
            return false;
        if (!Fiscal.FiscalRequest(RetailRequest::FinishDeviceReceipt)) {
            Notify(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
        SetState(S::DeviceClosed);
        Fiscal.FiscalRequest(RetailRequest::LastReceiptNo);
        const bool giftList = PrintGiftList();
        const bool coupons = Loyalty.PrintPromotionCoupons();
        if (giftList || coupons)
            SlipPrinted = true;
        if (SlipPrinted)
            Fiscal.FiscalRequest(RetailRequest::CutPaper);
        if (Settings().DrawerOpenWhen == RetailDrawerOpen::AfterDeviceCloses)
            Fiscal.DeviceRequest(RetailRequest::OpenDrawer);
    }
    FinishCompletion(true);
    return Receipt.Status.State == S::Change;
}

bool T_Retail::CloseReceipt()
{
    const RetailState state = Receipt.Status.State;
    if (state >= S::Sales && state <= S::Payment) {
        if (WaitsForClosing(Receipt.Status.FiscalMode)) {
            if (!JournalTakesTheEnd() || !SendBatchedLines())
                return false;
        } else {
            Fiscal.DeviceRequest(RetailRequest::NextReceiptNo);
        }
        if (Settings().DrawerOpenWhen == RetailDrawerOpen::BeforeDeviceCloses)
            Fiscal.DeviceRequest(RetailRequest::OpenDrawer);
        ShowChange();
        if (!JournalReceiptEnd(ReceiptEndKind::ClosedInCash))
            return false;
        if (!StoreReceipt(true))
            return false;
        if (!Fiscal.FiscalRequest(RetailRequest::CloseReceiptInCash)) {
            Notify(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
        SetState(S::DeviceClosed);
        if (SlipPrinted)
            Fiscal.FiscalRequest(RetailRequest::CutPaper);
        if (Settings().DrawerOpenWhen == RetailDrawerOpen::AfterDeviceCloses)
            Fiscal.DeviceRequest(RetailRequest::OpenDrawer);
    } else if (state == S::Free) {
        if (Fiscal.FiscalRequest(RetailRequest::CloseReceiptInCash))
            SetState(S::DeviceClosed);
    }
    FinishCompletion(false);
    return Receipt.Status.State == S::Change;
}

void T_Retail::VoidReceipt()
{
    ShowPrompt(QString(), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), QString(), true, false);
    if (Receipt.Status.State != S::Voiding) {
        if (!JournalReceiptEnd(ReceiptEndKind::Voided))
            return;
        Receipt.Status.Receipt.VoidMark = 1;
        StoreReceipt(true);
        if (!ReceiptSaved) {
            Receipt.Status.Receipt.VoidMark = 0;
            return;
        }
        if (!Fiscal.FiscalRequest(RetailRequest::VoidDeviceReceipt)) {
            Notify(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
            return;
        }
        SetState(S::Voiding);
        Fiscal.FiscalRequest(RetailRequest::CutPaper);
    }
    if (Receipt.Status.State != S::Voiding)
        return;
    Receipt.Status.EndKind = ReceiptEndKind::Voided;
    if (!ReceiptSaved)
        StoreReceipt(true);
    FinishStore(true);
    Journal.DeleteJournal();
    Receipt.Status.DeviceReceiptOpen = 0;
    Session.ClearOrderConversions();
    SetState(S::Free);
}

bool T_Retail::JournalReceiptEnd(ReceiptEndKind kind)
{
    const ReceiptEndKind before = Receipt.Status.EndKind;
    Receipt.Status.EndKind = kind;
    if (JournalTakesTheEnd())
        return true;
    Receipt.Status.EndKind = before;
    return false;
}

bool T_Retail::JournalTakesTheEnd()
{
    if (Journal.WriteJournal(JournalRecord::Status, -1, -1))
        return true;
    Notify(Journal.Error() + QStringLiteral("\r\n") + tr("Η απόδειξη ολοκληρώνεται όταν γράφεται ξανά το αρχείο."),
        tr("ΣΦΑΛΜΑ ΑΡΧΕΙΟΥ"), tr("ΑΝΑΚΤΗΣΗΣ"), 2);
    return false;
}

bool T_Retail::StoreReceipt(bool must)
{
    const bool stored = Request(RetailRequest::StoreReceipt) > 0;
    if (stored) {
        Receipt.Status.Receipt.Stored = 1;
        ReceiptSaved = true;
    } else if (must) {
        Notify(tr("Σφάλμα στην καταχώρηση της απόδειξης-1"), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"), tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"),
            2);
    }
    return stored;
}

bool T_Retail::FinishStore(bool must)
{
    const bool stored = Request(RetailRequest::SaveReceipt) > 0;
    if (!stored && must) {
        Notify(tr("Σφάλμα στην καταχώρηση της απόδειξης-2"), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"), tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"),
            2);
    }
    return stored;
}

void T_Retail::UseGiftVouchers()
{
    for (const TPayLineRec &payment : Receipt.PaymentLines) {
        if (payment.Committed && payment.VoucherId > 0)
            Host().UseGiftVoucher(payment.VoucherId);
    }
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
    for (const auto &sale : Receipt.SaleLines) {
        if (sale->rec.Committed && sale->rec.Kind == SaleLineKind::Sale && !sale->components.isEmpty()
            && !sale->giftLinks.isEmpty())
            lines.Add(sale->rec.Description.text());
    }
    if (lines.Count() <= 3)
        return false;
    Host().PrintLines(lines);
    return true;
}

// ---- The receipt's totals ----

void T_Retail::RecalcSaleLine(qint32 n)
{
    if (Receipt.SaleLines.empty())
        return;
    const std::size_t index = n <= 0 ? Receipt.SaleLines.size() - 1 : std::size_t(n - 1);
    if (index >= Receipt.SaleLines.size())
        return;
    m_totals.SetContext(Receipt.Status.Receipt, Settings().CurrencyDecimals, Settings().VatTable);
    m_totals.ComputeLine(*Receipt.SaleLines[index]);
}

bool T_Retail::CheckReceiptLinesTrustingCommitted(T_RMessage &message)
{
    m_totals.SetTrustCommitted(true);
    const bool ok = CheckReceiptLines(message);
    m_totals.SetTrustCommitted(false);
    return ok;
}

void T_Retail::RecalcTotalsTrustingCommitted()
{
    m_totals.SetTrustCommitted(true);
    RecalcReceiptTotals();
    m_totals.SetTrustCommitted(false);
}

void T_Retail::RecalcReceiptTotals()
{
    m_totals.SetContext(Receipt.Status.Receipt, Settings().CurrencyDecimals, Settings().VatTable);
    m_totals.Recalc(Receipt.Status.Receipt, Receipt.SaleLines);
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
    for (std::size_t i = 0; i < Receipt.SaleLines.size(); ++i) {
        TSalesRec &line = Receipt.SaleLines[i]->rec;
        if (!Receipt.SaleLines[i]->memo.SlotFound) {
            const QString letter = line.VatCode ? VatCodeText(line.VatCode) : QString();
            fail(tr("Ανύπαρκτη κατηγορία ΦΠΑ (") + letter + u')', tr("ΛΑΘΟΣ ΚΑΤΗΓ. ΦΠΑ(") + letter + u')');
        }
        line.VoidCheck = 0.0;
        if (line.Kind == SaleLineKind::Void) {
            double rest = -line.Quantity;
            const auto tryServe = [&](std::size_t j) {
                TSalesRec &sale = Receipt.SaleLines[j]->rec;
                if (sale.PriceId == line.PriceId && sale.Price == line.Price
                    && sale.Kind == SaleLineKind::Sale)
                    serve(sale.VoidCheck, sale.Quantity, rest);
            };
            const qint32 named = line.VoidOf;
            if (named >= 1 && std::size_t(named) <= Receipt.SaleLines.size() && std::size_t(named) != i + 1)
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
            if (named >= 1 && std::size_t(named) <= Receipt.SaleLines.size()) {
                TSalesRec &sale = Receipt.SaleLines[std::size_t(named - 1)]->rec;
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
            if (SignWithTolerance(Receipt.Status.Receipt.GrossByVat[slot - 1]) < 0) {
                const QString letter = Settings().VatTable[std::size_t(slot)].Letter;
                fail(tr("Αρνητικό σύνολο κατηγορίας ΦΠΑ (") + letter + u')', tr("ΑΡΝΗΤΙΚΟ ΣΥΝΟΛΟ (") + letter + u')');
                break;
            }
        }
    }
    if (ok)
        Lines.RepriceLines();
    return ok;
}
