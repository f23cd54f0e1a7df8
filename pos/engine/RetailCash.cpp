#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"
#include "TRetailBaseRequests.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDateTime>

using RetailTexts::tr;

namespace {

using S = RetailState;

} // namespace

void T_Retail::CashFunction(qint32 kind)
{
    const qint32 state = Host().GetCashState(kind);
    if (state == -1 || CashSeriesUser == -1)
        return;
    if (state > 0) {
        QString text;
        if (state <= 1)
            text = tr("Έχει πραγματοποιηθεί άνοιγμα ταμείου ");
        else if (state <= 2)
            text = tr("Έχει πραγματοποιηθεί κλείσιμο ταμείου");
        else if (state <= 3)
            text = tr("Δεν έχει πραγματοποιηθεί άνοιγμα ταμείου");
        else
            text = tr("Έχει πραγματοποιηθεί κλείσιμο ταμείου");
        Notify(text, QString(), QString(), 1);
        return;
    }
    double amount = 0.0;
    if (kind == 1 && InputText.isEmpty() && DefaultCashOpen >= 1)
        amount = DefaultCashOpen;
    if (kind == 4) {
        T_RMessage question;
        SetMessage(tr("Κλείσιμο ταμείου;"), tr("ΚΛΕΙΣΙΜΟ ΤΑΜΕΙΟΥ;"), QString(), 1, question);
        if (!Confirm(question))
            return;
    }
    const TCashSeries *series = nullptr;
    for (const TCashSeries &entry : CashSeries) {
        if (entry.Kind == kind)
            series = &entry;
    }
    if (!series) {
        Notify(tr("Δεν υπάρχει συνδεδεμένη σειρά με την κίνηση ανάληψη/κατάθεση μετρητών "), QString(), QString(), 1);
        return;
    }
    T_RMessage prompt;
    switch (kind) {
    case 1: SetMessage(tr("Άνοιγμα Ταμείου"), tr("ΠΟΣΟ:"), QString(), 0, prompt); break;
    case 2: SetMessage(tr("Κατάθεση μετρητών"), tr("ΠΟΣΟ:"), QString(), 0, prompt); break;
    case 3: SetMessage(tr("Ανάληψη μετρητών"), tr("ΠΟΣΟ:"), QString(), 0, prompt); break;
    default: amount = Host().GetCashTotal(Receipt.Status.UserLevel); break;
    }
    if (!InputText.isEmpty() && !ParseKeysNumber(InputText, amount))
        amount = 0.0;
    if (kind == 4 && amount == 0.0)
        return;
    if (amount == 0.0) {
        QString answer;
        InputDialog(prompt, answer, 4);
        answer.replace(u'.', u',');
        if (!ParseNumber(answer, amount))
            amount = 0.0;
    }
    if (amount == 0.0) {
        Notify(tr("Το ποσό είναι μηδενικό"), QString(), QString(), 1);
        return;
    }
    QString title;
    switch (kind) {
    case 1: title = tr("ΑΝΑΦΟΡΑ ΑΝΟΙΓΜΑ ΤΑΜΕΙΟΥ"); break;
    case 2: title = tr("ΑΝΑΦΟΡΑ ΚΑΤΑΘΕΣΗ ΜΕΤΡΗΤΩΝ"); break;
    case 3: title = tr("ΑΝΑΦΟΡΑ ΑΝΑΛΗΨΗ ΜΕΤΡΗΤΩΝ"); break;
    default: title = tr("ΑΝΑΦΟΡΑ ΚΛΕΙΣΙΜΟ ΤΑΜΕΙΟΥ"); break;
    }
    TStrList lines;
    Session.AddCashReportHeader(title, lines);
    lines.Add(FormatNumber(LineWidth, CurrencyDecimals, amount));

    TReceiptRec &receipt = Receipt.Status.Receipt;
    receipt.TransSeries = series->SeriesId;
    receipt.Total = amount;
    receipt.ReceiptNo.setText(QStringLiteral("000001"));
    receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime());
    CustomerId = CashSeriesUser;
    TPayLineRec payment;
    ClearRecord(payment);
    payment.Committed = 1;
    payment.Amount = amount;
    payment.Value = amount;
    payment.PmId = series->PayModeId;
    payment.PayKind = kind;
    Receipt.PaymentLines.push_back(payment);
    receipt.PaymentCount = qint32(Receipt.PaymentLines.size());
    receipt.Paid = amount;
    if (!ReceiptSaved)
        StoreReceipt(true);
    FinishStore(true);
    ResetReceipt();

    T_RMessage message;
    if (Host().CashReport(message, lines, kind) && kind == 4)
        kind = 5;
    Host().PrintLines(lines);
    Fiscal.DeviceRequest(RetailRequest::OpenDrawer);
    if (kind == 5) {
        Fiscal.DeviceRequest(RetailRequest::XReport);
        Request(RetailRequest::Logout);
        SetState(S::Closed);
        Journal.DeleteJournal();
    }
}

void T_Retail::DayClosing(qint32 step)
{
    const QString title = tr("ΚΛΕΙΣΙΜΟ ΗΜΕΡΑΣ");
    switch (step) {
    case 1:
        if (Receipt.Status.State != S::Closed && Receipt.Status.State != S::DayClosing) {
            Request(RetailRequest::ShutdownBegin, QString());
            return;
        }
        if (Request(RetailRequest::ShutdownBegin, QString(QChar(1))) == 1)
            SetState(S::DayClosing);
        return;
    case 2:
        if (Receipt.Status.State != S::DayClosing)
            return;
        ShowPrompt(title, title, tr("ΑΠΟΣΤΟΛΗ Ζ"), true, true);
        if (Request(RetailRequest::ShutdownSoftZ) == 1)
            return;
        ShowPrompt(title, title, QString(), true, true);
        return;
    case 3:
        if (Receipt.Status.State != S::DayClosing)
            return;
        ShowPrompt(title, title, tr("ΕΚΔΟΣΗ Z-Report"), true, true);
        if (Fiscal.DeviceRequest(RetailRequest::ShutdownZReport))
            SetState(S::Closed);
        else
            ShowPrompt(title, title, QString(), true, true);
        return;
    case 4:
        if (Receipt.Status.State == S::DayClosing)
            SetState(S::Closed);
        return;
    default:
        return;
    }
}
