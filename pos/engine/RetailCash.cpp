/*
 * Books the cashier's cash moves (opening, deposit, withdrawal and closing of the drawer) and
 * leads the till through the closing of the day. CashFunction settles an amount, stores it as a
 * one-payment movement through the receipt and m_closing, and only then prints the slip and opens
 * the drawer. DayClosing is called once for each step and keeps its place between calls in the
 * engine's state.
 */
#include "TRetailPayments.h"
#include "TRetailClosing.h"

#include "TRetailFiscal.h"
#include "TRetailJournal.h"
#include "TRetailReceipt.h"
#include "TRetailSession.h"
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

// Gives the reason a cash state forbids a move, or an empty string for 0 and below. The limits
// rise, so each test catches a single value, and 4 or more falls through to the last text. A state
// of -1 also gives no text, so callers must check for it themselves.
QString CashStateRefusal(qint32 state)
{
    if (state <= 0)
        return QString();
    if (state <= 1)
        return tr("Έχει πραγματοποιηθεί άνοιγμα ταμείου ");
    if (state <= 2)
        return tr("Έχει πραγματοποιηθεί κλείσιμο ταμείου");
    if (state <= 3)
        return tr("Δεν έχει πραγματοποιηθεί άνοιγμα ταμείου");
    return tr("Έχει πραγματοποιηθεί κλείσιμο ταμείου");
}

void TRetailPayments::CashFunction(qint32 kind)
{
    // A state of -1, or no account for the cash series, ends the function without a message.
    const qint32 state = m_engine.Host().GetCashState(kind);
    if (state == -1 || m_cashSeriesUser == -1)
        return;
    if (state > 0) {
        m_engine.TellCashier(CashStateRefusal(state), QString(), QString(), 1);
        return;
    }
    // The default opening amount applies from 1 upwards and when nothing is typed; otherwise the
    // amount stays 0 and the cashier is asked.
    double amount = 0.0;
    if (kind == RetailCashMove::Opening && m_engine.TypedKeys().isEmpty() && m_defaultCashOpen >= 1)
        amount = m_defaultCashOpen;
    // A closing of no amount typed records what the drawer should hold, which its
    // store reads again under the shift's lock: a move or a sale of the operator
    // stored at another till meanwhile is counted in it.
    const bool countsDrawer = kind == RetailCashMove::Closing && m_engine.TypedKeys().isEmpty();
    if (kind == RetailCashMove::Closing) {
        T_RMessage question;
        SetMessage(tr("Κλείσιμο ταμείου;"), tr("ΚΛΕΙΣΙΜΟ ΤΑΜΕΙΟΥ;"), QString(), 1, question);
        if (!m_engine.Confirm(question))
            return;
    }
    const TCashSeries *series = nullptr;
    // The loop runs to the end, so of several series of one kind the last is used.
    for (const TCashSeries &entry : m_cashSeries) {
        if (entry.Kind == kind)
            series = &entry;
    }
    if (!series) {
        m_engine.TellCashier(tr("Δεν υπάρχει συνδεδεμένη σειρά με την κίνηση ανάληψη/κατάθεση μετρητών "), QString(), QString(), 1);
        return;
    }
    T_RMessage prompt;
    switch (kind) {
    case RetailCashMove::Opening: SetMessage(tr("Άνοιγμα Ταμείου"), tr("ΠΟΣΟ:"), QString(), 0, prompt); break;
    case RetailCashMove::Deposit: SetMessage(tr("Κατάθεση μετρητών"), tr("ΠΟΣΟ:"), QString(), 0, prompt); break;
    case RetailCashMove::Withdrawal: SetMessage(tr("Ανάληψη μετρητών"), tr("ΠΟΣΟ:"), QString(), 0, prompt); break;
    default: amount = m_engine.Host().GetCashTotal(m_receipt.StatusRecord().UserLevel); break;
    }
    // Typed keys replace the default or the drawer's total. Keys that are no number count as 0,
    // which sends a move other than a closing to the question below.
    if (!m_engine.TypedKeys().isEmpty() && !ParseKeysNumber(m_engine.TypedKeys(), amount))
        amount = 0.0;
    // A closing always closes the shift, with what the drawer should hold even
    // when that is nothing: it is never left without a word.
    if (kind != RetailCashMove::Closing && amount == 0.0) {
        // The dot becomes a comma first, so 12.50 and 12,50 reach ParseNumber alike.
        QString answer;
        m_engine.AskInput(prompt, answer, 4);
        answer.replace(u'.', u',');
        if (!ParseNumber(answer, amount))
            amount = 0.0;
    }
    if (kind != RetailCashMove::Closing && amount == 0.0) {
        m_engine.TellCashier(tr("Το ποσό είναι μηδενικό"), QString(), QString(), 1);
        return;
    }
    m_session.ChargeToAccount(m_cashSeriesUser);
    TPayLineRec payment;
    ClearRecord(payment);
    payment.Committed = 1;
    // In the local currency: the amount in the pay mode's currency (PT_CURRVALUE),
    // which the drawer's slips read, is the amount itself.
    payment.Amount = amount;
    payment.CurrencyAmount = amount;
    payment.Rate = 1.0;
    payment.Value = amount;
    payment.PmId = series->PayModeId;
    payment.PayKind = kind;
    m_receipt.TakeCashMovement(series->SeriesId, TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime()), payment,
                               countsDrawer, {});
    // An empty string means the movement is stored; any other text is the reason it is not.
    const QString refusal = m_closing.StoreCashMovement();
    // The slip shows the amount stored.
    if (!m_receipt.Payments().empty())
        amount = m_receipt.Payments().front().Amount;
    // Comes after the stored amount has been read from the receipt's payments, and before the
    // refusal is handled, so the receipt is cleared either way.
    m_engine.ResetReceipt();
    // A move with no record moves no cash: no slip, no drawer.
    if (!refusal.isEmpty()) {
        m_engine.TellCashier(tr("Η κίνηση ταμείου δεν καταχωρήθηκε και το συρτάρι δεν ανοίγει.") + QStringLiteral("\r\n")
                                 + refusal,
                             tr("ΣΦΑΛΜΑ: Η ΚΙΝΗΣΗ"), tr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 2);
        return;
    }

    QString title;
    switch (kind) {
    case RetailCashMove::Opening: title = tr("ΑΝΑΦΟΡΑ ΑΝΟΙΓΜΑ ΤΑΜΕΙΟΥ"); break;
    case RetailCashMove::Deposit: title = tr("ΑΝΑΦΟΡΑ ΚΑΤΑΘΕΣΗ ΜΕΤΡΗΤΩΝ"); break;
    case RetailCashMove::Withdrawal: title = tr("ΑΝΑΦΟΡΑ ΑΝΑΛΗΨΗ ΜΕΤΡΗΤΩΝ"); break;
    default: title = tr("ΑΝΑΦΟΡΑ ΚΛΕΙΣΙΜΟ ΤΑΜΕΙΟΥ"); break;
    }
    TStrList lines;
    m_session.AddCashReportHeader(title, lines);
    lines.Add(FormatNumber(m_engine.LineWidth(), m_engine.CurrencyDecimals(), amount));
    T_RMessage message;
    // CashReport stands first in the condition because it must run for each kind; its answer
    // matters just for a closing. The payment already holds the plain Closing kind.
    if (m_engine.Host().CashReport(message, lines, kind) && kind == RetailCashMove::Closing)
        kind = RetailCashMove::ClosingWithReport;
    m_engine.Host().PrintLines(lines);
    m_fiscal.DeviceRequest(RetailRequest::OpenDrawer);
    // A closing without the report ends with the open drawer: no X report, no logout, and the
    // journal stays.
    if (kind == RetailCashMove::ClosingWithReport) {
        m_fiscal.DeviceRequest(RetailRequest::XReport);
        m_engine.Request(RetailRequest::Logout);
        m_engine.SetState(S::Closed);
        m_journal.DeleteJournal();
    }
}

// Step 1 enters the DayClosing state, and steps 2 and 3 do nothing outside it. Step 3 leaves it
// when the Z report succeeds; if not, the state stays and the step can be repeated. Step 4 leaves
// it without a report.
void TRetailPayments::DayClosing(qint32 step)
{
    const QString title = tr("ΚΛΕΙΣΙΜΟ ΗΜΕΡΑΣ");
    switch (step) {
    case 1:
        // With a receipt or other work open, the request goes out with an empty text and the state
        // is left alone. Otherwise an answer of 1 starts the closing.
        if (m_receipt.State() != S::Closed && m_receipt.State() != S::DayClosing) {
            m_engine.Request(RetailRequest::ShutdownBegin, QString());
            return;
        }
        if (m_engine.Request(RetailRequest::ShutdownBegin, QString(QChar(1))) == 1)
            m_engine.SetState(S::DayClosing);
        return;
    case 2:
        if (m_receipt.State() != S::DayClosing)
            return;
        m_engine.ShowPrompt(title, title, tr("ΑΠΟΣΤΟΛΗ Ζ"), true, true);
        if (m_engine.Request(RetailRequest::ShutdownSoftZ) == 1)
            return;
        m_engine.ShowPrompt(title, title, QString(), true, true);
        return;
    case 3:
        if (m_receipt.State() != S::DayClosing)
            return;
        m_engine.ShowPrompt(title, title, tr("ΕΚΔΟΣΗ Z-Report"), true, true);
        if (m_fiscal.DeviceRequest(RetailRequest::ShutdownZReport))
            m_engine.SetState(S::Closed);
        else
            m_engine.ShowPrompt(title, title, QString(), true, true);
        return;
    case 4:
        if (m_receipt.State() == S::DayClosing)
            m_engine.SetState(S::Closed);
        return;
    default:
        return;
    }
}
