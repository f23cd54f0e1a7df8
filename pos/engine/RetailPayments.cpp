#include "T_Retail.h"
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

double T_Retail::Remaining() const
{
    return Receipt.Status.Receipt.Total - Receipt.Status.Receipt.Paid;
}

void T_Retail::RecalcPaid()
{
    double paid = 0.0;
    for (const TPayLineRec &line : Receipt.PaymentLines) {
        if (line.Committed)
            paid += RoundToDigits(CurrencyDecimals, line.Amount);
    }
    Receipt.Status.Receipt.Paid = paid;
}

bool T_Retail::ApplyPayMode(TPayLineRec &line, qint32 code) const
{
    const TPayModeRec *mode = Payments.FindPayMode(code);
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
    if (line.DeviceNo == 0 && !Payments.ZeroPay) {
        line.DefaultNames = 1;
        switch (mode->PayKind) {
        case 41: line.DeviceNo = 1; break;
        case 42: line.DeviceNo = 2; break;
        case 43: line.DeviceNo = 3; break;
        case 44:
        case 45:
        case 46: line.DeviceNo = 4; break;
        default: line.DefaultNames = 0; break;
        }
    }
    if (SignWithTolerance(line.Rate) != 0)
        line.Amount = RoundToDigits(CurrencyDecimals, line.CurrencyAmount / line.Rate);
    return true;
}

void T_Retail::PreparePaymentLine()
{
    if (Receipt.PaymentLines.empty() || Receipt.PaymentLines.back().Committed) {
        TPayLineRec fresh;
        ClearRecord(fresh);
        Receipt.PaymentLines.push_back(fresh);
    }
    Receipt.Status.Receipt.PaymentCount = qint32(Receipt.PaymentLines.size());
    InCallback = true;
    Request(RetailRequest::PaymentLeft);
    InCallback = false;
    InputMode = 6;
    if (SignWithTolerance(Remaining()) > 0) {
        TPayLineRec &line = Receipt.PaymentLines.back();
        line.CurrencyAmount = 0.0;
        Payments.ProposeRemainder = true;
        ApplyPayMode(line, -1);
    }
}

void T_Retail::LeavePayment()
{
    InCallback = true;
    Request(RetailRequest::LeavingPayment);
    InCallback = false;
    if (!Receipt.PaymentLines.empty() && !Receipt.PaymentLines.back().Committed)
        Receipt.PaymentLines.pop_back();
    Receipt.Status.Receipt.PaymentCount = qint32(Receipt.PaymentLines.size());
    Request(RetailRequest::Cancel);
    PreparePaymentLine();
}

void T_Retail::Pay(qint32 code)
{
    if (Receipt.Status.State == S::Payment && SignWithTolerance(Remaining()) <= 0) {
        CompleteReceipt();
        return;
    }
    if (ZeroTotalForbidden && SignWithTolerance(Receipt.Status.Receipt.Total) == 0) {
        Notify(tr("Μηδενικό σύνολο"), tr("ΜΗΔΕΝΙΚΟ ΣΥΝΟΛΟ"), QString(), 2);
        return;
    }
    const TPayModeRec *found = Payments.FindPayMode(code);
    if (!found) {
        Notify(tr("Ανύπαρκτος τρόπος πληρωμής"), tr("ΛΑΝΘΑΣΜΕΝΟΣ"), tr("ΤΡΟΠΟΣ ΠΛΗΡΩΜΗΣ"), 2);
        return;
    }
    // No money is taken that the journal cannot keep.
    if (!Journal.JournalReady())
        return;
    const TPayModeRec mode = *found;
    if (Receipt.PaymentLines.empty() || Receipt.PaymentLines.back().Committed)
        PreparePaymentLine();
    const std::size_t index = Receipt.PaymentLines.size() - 1;
    Receipt.Status.Receipt.PaymentCount = qint32(index + 1);
    TPayLineRec line = Receipt.PaymentLines[index];
    line.PmCode = mode.Code;

    if (!InputText.isEmpty()) {
        double amount = 0.0;
        if (!ParseKeysNumber(InputText, amount))
            amount = 0.0;
        line.CurrencyAmount = amount;
        ApplyPayMode(line, mode.Code);
    } else if (Payments.ProposeRemainder) {
        const double rest = Remaining();
        line.Amount = rest;
        line.CurrencyAmount = RoundToDigits(CurrencyDecimals, rest * mode.Rate);
        ApplyPayMode(line, mode.Code);
        Receipt.PaymentLines[index] = line;
        const QString line1 = QString(mode.Name.left(12) + u';').leftJustified(13, u' ') + FormatAmount(line.CurrencyAmount);
        const QString line2 =
            SignWithTolerance(mode.Rate - 1.0) != 0 ? tr("ΕΥΡΩ        :") + FormatAmount(line.Amount) : QString();
        ShowPrompt(line1, line1, line2, true, true);
        Payments.ProposeRemainder = false;
        return;
    } else {
        ApplyPayMode(line, mode.Code);
    }
    Payments.ProposeRemainder = false;

    bool refused = false;
    const double rest = Remaining();
    if (mode.Flag & 1) {
        if (SignWithTolerance(line.Amount - rest - MaxChange) > 0) {
            Notify(tr("H πληρωμή υπερβαίνει το όριο"), tr("ΥΠΕΡΒΑΣΗ ΟΡΙΟΥ"), tr("ΠΛΗΡΩΜΗΣ(ΡΕΣΤΑ)"), 2);
            refused = true;
        }
    } else if (SignWithTolerance(line.Amount - rest) > 0) {
        Notify(tr("H πληρωμή υπερβαίνει το υπόλοιπο"), tr("ΥΠΕΡΒΑΣΗ ΠΛΗΡΩΜΗΣ"), QString(), 2);
        refused = true;
    }
    line.Value = line.Amount > rest ? rest : line.Amount;
    if (!refused && mode.CarrierGroup != 0)
        refused = !AskCarrier(line, mode);
    if (!refused && line.RequestKind > 0)
        refused = !CheckPaymentData(line);
    Receipt.PaymentLines[index] = line;
    if (refused) {
        LeavePayment();
        return;
    }
    if (line.PayKind == 42 && line.EnablePos) {
        if (!RunElectronicPayment(Receipt.PaymentLines[index])) {
            LeavePayment();
            return;
        }
    }
    if (line.PayKind == 42 && TransDocKind == 43 && HostAnswers(RetailHostCall::RegisterCollection)) {
        if (Host().RegisterCollection(Receipt.Status.Receipt.ReceiptNo.text(), line.Amount)) {
            if (!Fiscal.DeviceRequest(RetailRequest::SendPaymentLine, Receipt.PaymentLines[index])) {
                LeavePayment();
                Fiscal.DeviceRequest(RetailRequest::CloseCollection);
                return;
            }
            Fiscal.DeviceRequest(RetailRequest::CloseCollection);
        }
    }
    if (line.PayKind == 41) {
        if (!Host().CashMachinePay(line.Amount)) {
            Host().CashMachineFinish();
            LeavePayment();
            return;
        }
    }
    CommitPayment(false);
}

bool T_Retail::AskCarrier(TPayLineRec &line, const TPayModeRec &mode)
{
    const TPosTableEntry *group = nullptr;
    for (const TPosTableEntry &entry : PosTables) {
        if (entry.Id == mode.CarrierGroup) {
            group = &entry;
            break;
        }
    }
    if (!group)
        return false;
    const TPosTableEntry groupEntry = *group;
    T_RMessage message;
    SetMessage(groupEntry.Description + u':', groupEntry.Description + u':', QString(), 0, message);
    QString code;
    if (!InputDialog(message, code, 1))
        return false;
    qint32 table = 0;
    if (!ParseInteger(groupEntry.Code, table))
        table = 0;
    if (table <= 0)
        return true;
    const TPosTableEntry *carrier = FindTableEntry(1, table, code.trimmed());
    if (!carrier || code.trimmed().isEmpty()) {
        Notify(tr("Ο φορέας πληρωμής δεν βρέθηκε."), tr("ΑΓΝΩΣΤΟΣ ΦΟΡΕΑΣ"), QString(), 2);
        return false;
    }
    line.Name.setText(carrier->Description);
    line.CarrierId = carrier->Id;
    return true;
}

bool T_Retail::CheckPaymentData(TPayLineRec &line)
{
    if (!HostAnswers(RetailHostCall::GetPaymentData))
        return false;
    PushState(S::External);
    bool ok = Host().GetPaymentData(line.RequestKind, line);
    if (ok) {
        switch (line.RequestKind) {
        case 1: {
            const QString number = line.CardNo.text().trimmed();
            const QString expiry = line.CardExpiry.text().trimmed();
            if (number.isEmpty() || !IsDigits(number)) {
                Notify(tr("Λανθασμένα στοιχεία πιστωτικής κάρτας"), tr("ΛΑΝΘΑΣΜΕΝΑ ΣΤΟΙΧΕΙΑ"),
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
                    const qint32 year = parts[2] < 100 ? parts[2] + 2000 : parts[2];
                    until = QDateTime(QDate(year, parts[1], parts[0]), QTime(12, 0));
                }
                if (!until.isValid() || until <= QDateTime::currentDateTime()) {
                    Notify(tr("Μη αποδεκτή ημερομηνία λήξης"), tr("ΜΗ ΑΠΟΔΕΚΤΗ ΚΑΡΤΑ"), tr("ΗΜΕΡΟΜΗΝΙΑ ΛΗΞΗΣ"), 2);
                    ok = false;
                    break;
                }
            }
            // Only the first six and the last four digits are ever kept.
            line.CardNo.setText(MaskCardNumber(number));
            break;
        }
        case 3:
            line.VoucherId = Host().CheckGiftVoucher(line.CardNo.text());
            if (line.VoucherId < 0) {
                line.VoucherId = 0;
                Notify(tr("Το κουπόνι δεν είναι έγκυρο"), tr("ΜΗ ΑΠΟΔΕΚΤΟ ΚΟΥΠΟΝΙ"), QString(), 2);
                ok = false;
            }
            break;
        default:
            ok = false;
            break;
        }
    }
    if (!ok && line.RequestKind == 1) {
        line.CardNo.setText(QString());
        line.CardName.setText(QString());
    }
    ClearRecord(line.CardExpiry);
    PopState();
    qint32 n = Receipt.Status.Receipt.PaymentCount;
    Host().PaymentLineChanged(n);
    return ok;
}

bool T_Retail::RunElectronicPayment(TPayLineRec &line)
{
    Payments.LastCardPayment = {};
    EftTerminal = line.EftTerminal;
    if (!Host().RequestPayment(line.CurrencyAmount)) {
        Notify(tr("Το αίτημα υπογραφής από τον πάροχο για την  πληρωμή απέτυχε."), tr("ΛΑΝΘΑΣΜΕΝΟΣ"),
            tr("ΤΡΟΠΟΣ ΠΛΗΡΩΜΗΣ"), 2);
        EftTerminal = 0;
        return false;
    }
    const bool ok = Fiscal.DeviceRequest(RetailRequest::CardPayment,
        QString::number(RoundToDigits(CurrencyDecimals, line.CurrencyAmount), 'f', CurrencyDecimals));
    if (ok)
        Payments.LastCardPayment.CopyTo(line);
    EftTerminal = 0;
    return ok;
}

bool T_Retail::CommitPayment(bool force)
{
    if (Receipt.PaymentLines.empty())
        return false;
    const std::size_t index = Receipt.PaymentLines.size() - 1;
    Receipt.Status.Receipt.PaymentCount = qint32(index + 1);
    if (!force && Request(RetailRequest::MayCommitPayment) <= 0) {
        Request(RetailRequest::PaymentsChanged);
        return false;
    }
    {
        TPayLineRec &line = Receipt.PaymentLines[index];
        if (SignWithTolerance(line.Rate) != 0)
            line.Amount = RoundToDigits(CurrencyDecimals, line.CurrencyAmount / line.Rate);
    }
    qint32 n = qint32(index + 1);
    Host().PaymentLineChanged(n);
    const TPayLineRec line = Receipt.PaymentLines[index];
    bool failed = true;
    if (SignWithTolerance(line.CurrencyAmount) < 0)
        Notify(tr("Αρνητική είσπραξη"), tr("ΑΡΝΗΤΙΚΗ ΕΙΣΠΡΑΞΗ"), QString(), 2);
    else if (SignWithTolerance(line.CurrencyAmount) == 0
        && !(SignWithTolerance(Receipt.Status.Receipt.Total) == 0 && !ZeroTotalForbidden))
        Notify(tr("Μηδενική είσπραξη"), tr("ΜΗΔΕΝΙΚΗ ΕΙΣΠΡΑΞΗ"), QString(), 2);
    else if (SignWithTolerance(line.Amount) < 0)
        Notify(tr("Αρνητική είσπραξη"), tr("ΑΡΝΗΤΙΚΗ"), tr("ΕΙΣΠΡΑΞΗ"), 2);
    else
        failed = false;
    if (!failed && Receipt.Status.State == S::Subtotal)
        failed = !PrintTotal();
    if (!failed && !Journal.JournalReady())
        failed = true;
    if (!failed && !line.Committed) {
        const bool foreign = SignWithTolerance(line.Rate - 1.0) != 0;
        const QString line1 = line.Name.text().left(12).leftJustified(12, u' ') + u':' + FormatAmount(line.CurrencyAmount);
        const QString line2 = line.PayKind == 42 ? line.CardName.text()
            : foreign                           ? tr("ΕΥΡΩ        :") + FormatAmount(line.Amount)
                                                : QString();
        ShowPrompt(line1, line1, line2, true, true);
        Receipt.Status.Receipt.PaymentCount = qint32(index + 1);
        failed = !Journal.JournalThenSend(JournalRecord::Payment, qint32(index), RetailRequest::SendPaymentLine);
    }
    if (failed) {
        LeavePayment();
        return false;
    }
    Request(RetailRequest::PaymentsChanged);
    Receipt.PaymentLines[index].Committed = 1;
    // The payment's record before the state record that counts it as paid.
    Journal.WriteCommitted(JournalRecord::Payment, qint32(index), Journal.TakeJournaledPosition(JournalRecord::Payment, qint32(index)));
    RecalcPaid();
    Request(RetailRequest::TotalsChanged);
    SetState(S::Payment);
    ShowPaymentLine(Receipt.PaymentLines[index]);
    PreparePaymentLine();
    CompleteReceipt();
    return true;
}

void T_Retail::PaymentCommand(const QString &command)
{
    qint32 code = 0;
    if (!ParseInteger(command.mid(7).trimmed(), code))
        code = 0;
    if (code == 0 && !InputText.isEmpty()) {
        qint32 typed = 0;
        if (ParseKeysInteger(InputText, typed)) {
            code = typed;
            FlushInput();
        }
    }
    if (Receipt.Status.State == S::Subtotal || Receipt.Status.State == S::Payment)
        Pay(code);
}

void T_Retail::PrePay(const QString &command)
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
        Receipt.PaymentLines.clear();
        Receipt.Status.Receipt.PaymentCount = 0;
    };
    if (!HostAnswers(RetailHostCall::RegisterCollection)) {
        finish();
        return;
    }
    QString text = KeyCodesToText(InputText);
    if (text.isEmpty() && !AskLine(tr("Αξία είσπραξης"), tr("Αξία είσπραξης"), tr("Αξία είσπραξης:"), 1, text)) {
        finish();
        return;
    }
    double amount = 0.0;
    if (text.isEmpty() || !ParseNumber(text.replace(u'.', u','), amount)) {
        finish();
        return;
    }
    if (amount > 0) {
        QString invoice;
        if (!AskLine(tr("Τιμολόγιο"), tr("Τιμολόγιο"), tr("Αριθμός τιμολόγιου:"), 1, invoice) || invoice.isEmpty()) {
            finish();
            return;
        }
        if (Host().RegisterCollection(invoice, amount)) {
            TPayLineRec line;
            ClearRecord(line);
            line.Amount = amount;
            line.DeviceNo = deviceNo;
            line.EftTerminal = terminal;
            line.Name.setText(name);
            Receipt.PaymentLines.push_back(line);
            Receipt.Status.Receipt.PaymentCount = qint32(Receipt.PaymentLines.size());
            Fiscal.DeviceRequest(RetailRequest::SendPaymentLine, Receipt.PaymentLines.back());
            Fiscal.DeviceRequest(RetailRequest::CloseCollection);
        }
    }
    finish();
}

bool T_Retail::AskLine(const QString &text, const QString &caption, const QString &line2, qint32 kind, QString &answer)
{
    T_RMessage message;
    SetMessage(text, caption, line2, 0, message);
    answer.clear();
    return InputDialog(message, answer, kind);
}

void T_Retail::CloseReceiptCommand()
{
    CloseReceipt();
}
