#include "T_Retail.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QFile>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("T_Retail", text);
}

QString FourDigits(qint32 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QChar(u'0'));
}

} // namespace

void T_Retail::Notify(const QString &text, const QString &line1, const QString &line2, quint8 kind)
{
    T_RMessage message;
    SetMessage(text, line1, line2, kind, message);
    ShowMessage(message);
}

bool T_Retail::Start()
{
    Status.State = 0;
    m_shift = false;
    if (!InitDevice())
        return false;
    SetState(1);
    Recover();
    return true;
}

bool T_Retail::InitDevice()
{
    if (!OnCommand)
        return false;
    if (!DeviceRequest(39) || !DeviceRequest(35))
        return false;
    const bool ok = Request(56) > 0;
    DeviceRequest(37);
    if (BarcodeCheck.size() < 3)
        BarcodeCheck = BarcodeCheck.leftJustified(3, u'0');
    return ok;
}

void T_Retail::Recover()
{
    const bool deviceOpen = Request(73) > 0;
    Recovering = true;
    if (JournalPath.isEmpty() || !QFile::exists(JournalPath)) {
        if (deviceOpen && !DeviceRequest(48))
            DeviceRequest(60);
        Recovering = false;
        return;
    }
    if (!ReadJournal()) {
        Recovering = false;
        return;
    }
    Request(29);
    Request(75);
    Request(76);
    Request(74);
    ShowStatePrompt();
    NoReceipt = false;
    LockedAtRecovery = false;
    switch (Status.State) {
    case 3:
    case 4:
    case 5:
        if (deviceOpen) {
            if (Status.State == 5)
                CompleteReceipt();
        } else if (Status.EndKind == 1 || Status.EndKind == 2) {
            SetState(8);
            CompleteReceipt();
            SetState(1);
        } else {
            Status.Receipt.VoidMark = 1;
            SetState(6);
            VoidReceipt();
            SetState(1);
        }
        break;
    case 6:
        VoidReceipt();
        SetState(1);
        break;
    case 7:
        DeleteJournal();
        SetState(1);
        break;
    case 8:
        CompleteReceipt();
        SetState(1);
        break;
    case 15:
        LockedAtRecovery = true;
        break;
    default:
        break;
    }
    Request(Status.State == 1 || Status.State == 2 ? 77 : 78);
    Recovering = false;
}

bool T_Retail::DeviceRequest(quint8 code, const QString &text)
{
    if (Request(code, text) >= 1)
        return true;
    qint32 error = -1;
    QString errorText;
    if (OnGetDeviceError)
        OnGetDeviceError(error, errorText);
    if (error == 0)
        return false;
    Request(99,
        QStringLiteral("FISCAL ERROR: ") + FourDigits(error) + QStringLiteral("  CMD:") + FourDigits(code)
            + QStringLiteral("  MSG: ") + errorText);
    Notify(tr("Σφάλμα συστήματος POS: ") + QString::number(error) + QStringLiteral("\r\n") + errorText,
        tr("ΣΦΑΛΜΑ POS:") + QString::number(error), errorText, 2);
    return false;
}

bool T_Retail::FiscalRequest(quint8 code)
{
    bool sent = true;
    switch (Status.FiscalMode) {
    case 1:
        sent = code == 46 || code == 60;
        break;
    case 2:
        sent = code != 43;
        break;
    case 3:
        sent = false;
        break;
    default:
        break;
    }
    return sent ? DeviceRequest(code) : true;
}

bool T_Retail::OpenDeviceReceipt()
{
    Status.DeviceReceiptOpen = Request(73) > 0 ? 1 : 0;
    bool result = true;
    if (!Status.DeviceReceiptOpen) {
        if (!Status.Receipt.Fiscal)
            ReceiptFlags |= 1;
        result = DeviceRequest(36) && FiscalRequest(40);
    }
    DeviceRequest(33);
    Status.DeviceReceiptOpen = Request(73) > 0 ? 1 : 0;
    if (Status.DeviceReceiptOpen)
        SetState(3);
    return result;
}

bool T_Retail::PrintTotal()
{
    return DeviceRequest(33) && FiscalRequest(42);
}

void T_Retail::ResetReceipt()
{
    if (Resetting)
        return;
    Resetting = true;
    ClearRecord(Status.Receipt);
    std::memset(Status.Customer, 0, sizeof Status.Customer);
    Status.EndKind = 0;
    CommentText.clear();
    ReceiptSaved = false;
    SlipPrinted = false;
    SaleLines.clear();
    PaymentLines.clear();
    CurrentGiftGroup = -1;
    GiftIndex = -1;
    Request(63);
    Request(74);
    InputMode = 0;
    Status.FiscalMode = 0;
    TReceiptRec &receipt = Status.Receipt;
    if (receipt.TransType <= 0)
        receipt.TransType = 1;
    for (const TRetailTransType &type : TransTypes) {
        if (type.Id != receipt.TransType)
            continue;
        Status.FiscalMode = type.FiscalMode;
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
        break;
    }
    if (TrainingMode)
        receipt.Fiscal = 0;
    ReceiptFlags = DefaultReceiptFlags;
    Request(75);
    Request(76);
    Resetting = false;
    if (Request(73) > 0) {
        Notify(tr("Υπάρχει ανοιχτή απόδειξη"), tr("ΥΠΑΡΧΕΙ ΑΝΟΙΚΤΗ"), tr("ΑΠΟΔΕΙΞΗ"), 1);
    }
}

bool T_Retail::BeginNewLine()
{
    if (Resetting)
        return false;
    if (!SaleLines.empty() && !SaleLines.back()->rec.Committed)
        return false;
    SaleLines.push_back(std::make_unique<TSaleLine>());
    Status.Receipt.SaleCount = qint32(SaleLines.size());
    InCallback = true;
    Request(66);
    InCallback = false;
    InputMode = 1;
    return true;
}

void T_Retail::RefreshReceipt()
{
    InCallback = true;
    Request(67);
    InCallback = false;
    if (!SaleLines.empty() && !SaleLines.back()->rec.Committed)
        SaleLines.pop_back();
    Status.Receipt.SaleCount = qint32(SaleLines.size());
    RecalcReceiptTotals();
    BeginNewLine();
}

void T_Retail::LeavePayment()
{
    InCallback = true;
    Request(71);
    InCallback = false;
    Request(2);
    InCallback = true;
    Request(70);
    InCallback = false;
}

bool T_Retail::AskVoidAfterDeviceError(bool &voided)
{
    voided = false;
    Status.DeviceReceiptOpen = Request(73) > 0 ? 1 : 0;
    T_RMessage question;
    SetMessage(tr("Παρουσιάστηκε σφάλμα στο ταμειακό σύστημα.\r\nΝα ακυρωθεί το τρέχον δελτίο;"),
        tr("ΣΦΑΛΜΑ ΕΚΔΟΣΗΣ ΑΠΟΔΕΙΞΗΣ"), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;"), 1, question);
    if (!Confirm(question))
        return false;
    if (!Status.DeviceReceiptOpen) {
        VoidReceipt();
        voided = true;
        return true;
    }
    if (DeviceRequest(48)) {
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
    if (Status.FiscalMode == 1) {
        DeviceRequest(40);
        for (std::size_t i = 0; i < SaleLines.size(); ++i) {
            if (!SaleLines[i]->rec.Committed)
                continue;
            Status.Receipt.SaleCount = qint32(i + 1);
            while (!DeviceRequest(41)) {
                if (!OnConfirm)
                    return false;
                AskVoidAfterDeviceError(voided);
                if (voided)
                    return false;
            }
        }
    }
    if (!DeviceRequest(42))
        return false;
    bool last = DeviceRequest(33);
    for (std::size_t i = 0; i < PaymentLines.size(); ++i) {
        if (!PaymentLines[i].Committed)
            continue;
        Status.Receipt.PaymentCount = qint32(i + 1);
        while (!(last = DeviceRequest(43))) {
            if (!OnConfirm)
                return false;
            const bool answeredYes = AskVoidAfterDeviceError(voided);
            if (voided) {
                DeviceRequest(47);
                return false;
            }
            if (answeredYes)
                continue;
            TPayLineRec &payment = PaymentLines[i];
            if (payment.EftTerminal != 1 && payment.EftTerminal != 2)
                continue;
            T_RMessage question;
            SetMessage(tr("Να γίνει η πληρωμή με μετρητά;"), QString(), QString(), 1, question);
            if (Confirm(question)) {
                payment.PmCode = 1;
                payment.EftTerminal = 0;
                qint32 line = qint32(i + 1);
                if (OnPaymentLineChanged)
                    OnPaymentLineChanged(line);
                ShowPaymentLine(payment);
            }
        }
    }
    return last;
}

void T_Retail::FinishCompletion(bool markVouchers)
{
    if (Status.State == 8) {
        if (!ReceiptSaved)
            StoreReceipt(true);
        if (ReceiptSaved)
            FinishStore(true);
        SetState(7);
    }
    if (Status.State == 7) {
        Request(32);
        Request(31);
        if (markVouchers)
            UseGiftVouchers();
        DeleteJournal();
        Status.DeviceReceiptOpen = 0;
        SetState(9);
        if (markVouchers)
            TransFlags = {};
    }
}

bool T_Retail::CompleteReceipt()
{
    const quint8 state = Status.State;
    if (SignWithTolerance(Status.Receipt.Paid - Status.Receipt.Total) < 0
        || (state != 5 && state != 7 && state != 8))
        return false;
    if (state == 5) {
        if ((Status.FiscalMode == 1 || Status.FiscalMode == 2) && !SendBatchedLines())
            return false;
        if (DrawerOpenWhen == 1)
            DeviceRequest(53);
        ShowChange();
        Status.EndKind = 1;
        WriteJournal(0, -1, -1);
        if (!StoreReceipt(true))
            return false;
        if (!FiscalRequest(46)) {
            Notify(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
        SetState(8);
        FiscalRequest(34);
        if (SlipPrinted)
            FiscalRequest(47);
        if (DrawerOpenWhen == 2)
            DeviceRequest(53);
    }
    FinishCompletion(true);
    return Status.State == 9;
}

bool T_Retail::CloseReceipt()
{
    const quint8 state = Status.State;
    if (state >= 3 && state <= 5) {
        if (Status.FiscalMode == 1 || Status.FiscalMode == 2) {
            if (!SendBatchedLines())
                return false;
        } else {
            DeviceRequest(33);
        }
        if (DrawerOpenWhen == 1)
            DeviceRequest(53);
        ShowChange();
        Status.EndKind = 2;
        WriteJournal(0, -1, -1);
        if (!StoreReceipt(true))
            return false;
        if (!FiscalRequest(60)) {
            Notify(tr("Η απόδειξη δεν ολοκληρώθηκε"), tr("ΣΦΑΛΜΑ:"), tr("ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ"), 2);
            return false;
        }
        SetState(8);
        if (SlipPrinted)
            FiscalRequest(47);
        if (DrawerOpenWhen == 2)
            DeviceRequest(53);
    } else if (state == 2) {
        if (FiscalRequest(60))
            SetState(8);
    }
    FinishCompletion(false);
    return Status.State == 9;
}

void T_Retail::VoidReceipt()
{
    ShowPrompt(QString(), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), QString(), true, false);
    Status.EndKind = 3;
    if (Status.State != 6) {
        WriteJournal(0, -1, -1);
        Status.Receipt.VoidMark = 1;
        StoreReceipt(true);
        if (!ReceiptSaved) {
            Status.Receipt.VoidMark = 0;
            return;
        }
        if (!FiscalRequest(48)) {
            Notify(tr("Η απόδειξη δεν ακυρώθηκε"), tr("ΣΦΑΛΜΑ KATA THN"), tr("AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), 2);
            return;
        }
        SetState(6);
        FiscalRequest(47);
    }
    if (Status.State != 6)
        return;
    if (!ReceiptSaved)
        StoreReceipt(true);
    FinishStore(true);
    DeleteJournal();
    Status.DeviceReceiptOpen = 0;
    TransFlags = {};
    SetState(2);
}

bool T_Retail::StoreReceipt(bool must)
{
    const bool stored = Request(57) > 0;
    if (stored) {
        Status.Receipt.Stored = 1;
        ReceiptSaved = true;
    } else if (must) {
        Notify(tr("Σφάλμα στην καταχώρηση της απόδειξης-1"), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"), tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"),
            2);
    }
    return stored;
}

bool T_Retail::FinishStore(bool must)
{
    const bool stored = Request(58) > 0;
    if (!stored && must) {
        Notify(tr("Σφάλμα στην καταχώρηση της απόδειξης-2"), tr("ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ"), tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"),
            2);
    }
    return stored;
}

void T_Retail::UseGiftVouchers()
{
    if (!OnUseGiftVoucher)
        return;
    for (const TPayLineRec &payment : PaymentLines) {
        if (payment.Committed && payment.VoucherId > 0)
            OnUseGiftVoucher(payment.VoucherId);
    }
}

double T_Retail::SumByItem(const QString &code) const
{
    double sum = 0.0;
    for (const auto &line : SaleLines) {
        if (line->rec.Code.text() == code)
            sum += line->rec.Quantity;
    }
    return sum;
}
