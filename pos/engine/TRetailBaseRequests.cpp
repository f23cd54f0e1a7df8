/*
 * Answers the sales window's requests by code. HandleRequest serves keys, displays and window
 * actions itself, passes card requests to the card terminal and leaves the rest to DeviceAnswer,
 * which first settles what a receipt without a device can answer and then calls the driver. Device
 * answers are 1 for success and -1 for failure, and some failures also empty the window's input
 * queue. Receipt numbers and dates read from the device are handed to the engine's closing, and
 * successful receipt steps are reported to the sales monitor. The driver pointers may be null, so
 * they are checked before use.
 */
#include "TRetailBaseRequests.h"

#include "RetailConvert.h"
#include "TRetailWindow.h"
#include "T_Retail.h"

#include "core/settings/MainState.h"
#include "core/text/greektext.h"
#include "core/text/singlebytecodec.h"
#include "devices/fiscal/FiscRecords.h"
#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/peripherals/PeripheralRegistry.h"

#include <cmath>
#include <optional>

namespace {

// Day 0 of the day numbers that ToDayNumber and FromDayNumber convert to and from.
const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0));

// The driver's document mode of the receipt: 2 training, 1 a plain document,
// 0 a fiscal receipt.
qint32 DocumentMode(const T_Retail &engine)
{
    // Training is tested first, so a training receipt gets mode 2 whatever its Fiscal field says.
    if (engine.InTraining())
        return 2;
    return engine.Receipt.Header().Fiscal == 0 ? 1 : 0;
}

using R = RetailRequest;

// The receipt events of the sales monitor; a sent sale line reports its kind.
namespace MonitorCode {
// These codes travel in the same parameter as the kind number of a sent sale line, so a new code
// must not collide with a SaleLineKind value.
constexpr qint32 ReceiptOpened = 100;
constexpr qint32 TotalPrinted = 101;
constexpr qint32 ReceiptVoided = 102;
constexpr qint32 PaymentSent = 103;
constexpr qint32 ReceiptFinished = 104;
} // namespace MonitorCode

// The device operation of a sale line's kind; kinds the device does not print
// (pending and voided discounts) have none.
std::optional<FiscalLineKind> DeviceLineKind(SaleLineKind kind)
{
    using K = SaleLineKind;
    switch (kind) {
    case K::Sale: return FiscalLineKind::Sale;
    case K::Void: return FiscalLineKind::Void;
    // Four kinds reach the device as one and the same discount operation; the monitor still gets
    // the line's own kind, since SendSaleLine reports line.Kind.
    case K::Discount:
    case K::Sticker:
    case K::Present:
    case K::GiftDiscount: return FiscalLineKind::Discount;
    case K::Refund: return FiscalLineKind::Refund;
    case K::Coupon: return FiscalLineKind::Coupon;
    default: return std::nullopt;
    }
}

// The requests the station's device answers; a window without a driver fails them.
bool IsDeviceRequest(RetailRequest code)
{
    // DeviceAnswer returns 0 for a code not listed here before it reaches its own switch, so a new
    // device request has to be added in both places.
    switch (code) {
    case R::NextReceiptNo:
    case R::LastReceiptNo:
    case R::RefreshDeviceState:
    case R::SelectClerk:
    case R::FooterLines:
    case R::CommentLines:
    case R::ConnectDevice:
    case R::OpenDeviceReceipt:
    case R::SendSaleLine:
    case R::PrintTotal:
    case R::SendPaymentLine:
    case R::CloseCollection:
    case R::FinishDeviceReceipt:
    case R::CutPaper:
    case R::VoidDeviceReceipt:
    case R::ZReport:
    case R::XReport:
    case R::ClerkReport:
    case R::OpenDrawer:
    case R::JournalFeed:
    case R::PaperFeed:
    case R::CloseReceiptInCash:
    case R::DeviceReceiptOpen:
        return true;
    default:
        return false;
    }
}

} // namespace

// The one driver pointer is converted to each face it implements; a null driver makes all five
// faces null together, so a check of m_printer also covers m_reports and m_displays.
TRetailBaseRequests::TRetailBaseRequests(T_Retail &engine, T_PointOfSalesDM *driver, TRetailWindow &window)
    : m_engine(engine)
    , m_printer(driver)
    , m_cardTerminal(driver)
    , m_displays(driver)
    , m_reports(driver)
    , m_scale(driver)
    , m_window(window)
{
}

QString TRetailBaseRequests::NormaliseReceiptNo(const QString &number)
{
    // At most the first nine characters count. "0000042" becomes "000042", "1234567" keeps its
    // seven digits because the padding never shortens, and "000000" becomes empty.
    QString digits = number.left(9);
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.isEmpty() ? QString() : digits.rightJustified(6, u'0');
}

double TRetailBaseRequests::ToDayNumber(const QDateTime &dateTime)
{
    // The whole part counts days and the fraction is the time of day: noon on 31 December 1899
    // gives 1.5.
    return double(dayZero.msecsTo(dateTime)) / 86400000.0;
}

QDateTime TRetailBaseRequests::FromDayNumber(double days)
{
    // Rounding to the nearest millisecond, not cutting, keeps a time from slipping one millisecond
    // back when its day fraction has no exact binary form.
    return dayZero.addMSecs(qint64(std::llround(days * 86400000.0)));
}

qint32 TRetailBaseRequests::HandleRequest(const QString &text, RetailRequest code, const TRetailRequestLine *line)
{
    // The window is told of every request before it is answered, also of those that fail or are
    // not known here.
    m_window.RequestSeen();
    switch (code) {
    // Without the swap Enter types the Tab key and Tab types Return; SwapTabEnter makes each type
    // its own key.
    case R::Enter: m_window.TypeKey(SwapTabEnter ? Qt::Key_Return : Qt::Key_Tab); return 0;
    case R::Tab: m_window.TypeKey(SwapTabEnter ? Qt::Key_Tab : Qt::Key_Return); return 0;
    case R::Cancel:
    case R::Clear: m_window.TypeKey(Qt::Key_Escape); return 0;
    case R::Backspace: m_window.TypeKey(Qt::Key_Backspace); return 0;
    case R::Left: m_window.TypeKey(Qt::Key_Left); return 0;
    case R::Right: m_window.TypeKey(Qt::Key_Right); return 0;
    case R::Up: m_window.TypeKey(Qt::Key_Up); return 1;
    case R::Down: m_window.TypeKey(Qt::Key_Down); return 1;
    case R::ReadScale: {
        double weight = 0.0;
        QString message;
        // Without a scale, or when the reading fails, the engine's input text stays as it was.
        if (!m_scale || !m_scale->ReadWeight(weight, message, 0.0, QString()))
            return -1;
        // The weight goes in as if typed, always with three decimals: 1.25 becomes the key codes
        // of "1.250".
        m_engine.SetInputText(TextToKeyCodes(QString::number(weight, 'f', 3)));
        return 1;
    }
    case R::ShowDisplay:
        m_window.ShowDisplay(m_engine.DisplayMessage().Line1, m_engine.DisplayMessage().Line2);
        return 1;
    case R::ShowDisplayLine1:
    case R::ShowDisplayLine2:
        m_window.ShowDisplayLine(code == R::ShowDisplayLine1 ? 1 : 2, text);
        return 0;
    case R::ShowCustomerDisplays:
        if (m_displays) {
            m_displays->ShowOnCustomerDisplays(m_engine.DisplayMessage().Line1, m_engine.DisplayMessage().Line2, 0);
            const RetailState state = m_engine.State();
            // Closed, free and showing change count as idle, so the customer displays get state 6;
            // in any other state they get 5. The text is sent before the state.
            const bool idle =
                state == RetailState::Closed || state == RetailState::Free || state == RetailState::Change;
            m_displays->SetCustomerDisplaysState(idle ? 6 : 5);
        }
        return 0;
    case R::ShowMessageBox:
        m_window.ShowMessageBox(m_engine.DisplayMessage());
        return 0;
    case R::StatePopped:
        m_window.ProcessEvents();
        return 0;
    case R::Beep:
        // The text selects one of two fixed beeps; it is compared as a string and not used as a
        // length or pitch.
        if (text == u"1000")
            m_window.Beep(600, 600);
        else
            m_window.Beep(800, 200);
        return 0;
    // Answered as done without any action in this layer.
    case R::InputEnabled:
    case R::InputDisabled:
    case R::StationOnLine:
    case R::SpareHook:
        return 1;
    case R::StatusPanels:
        return m_window.FillStatusPanels() ? 1 : -1;
    case R::CloseWindow:
        m_window.CloseWindow();
        return 1;
    case R::DocumentMode:
        if (m_printer)
            m_printer->SetPrintMode(quint8(DocumentMode(m_engine)));
        return 1;
    case R::ClearOwnText:
        m_window.ClearOwnText();
        return 1;
    case R::CardPayment:
    case R::CardType9Transaction:
        return CardTransaction(text, code == R::CardPayment, line);
    case R::CardPaymentTaken:
        return CardPaymentTaken(text, line);
    default:
        // Whatever is left is either a device request or unknown, and DeviceAnswer tells the two
        // apart.
        return DeviceAnswer(text, code, line);
    }
}

bool TRetailBaseRequests::NoDevice() const
{
    return m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice;
}

qint32 TRetailBaseRequests::Result(bool ok, bool clearQueue)
{
    // Only failures of requests that ask for it drop the queued input, so that keys entered ahead
    // are not applied to a receipt step that did not happen.
    if (!ok && clearQueue)
        m_window.ClearInputQueue();
    return ok ? 1 : -1;
}

qint32 TRetailBaseRequests::DeviceAnswer(const QString &text, RetailRequest code, const TRetailRequestLine *line)
{
    const TRetailReceipt &receipt = m_engine.Receipt;
    TRetailClosing &closing = m_engine.Closing;
    if (!IsDeviceRequest(code))
        return 0;
    // Without a device the date is the working date, and the receipt number is left for others to
    // set; this must stand before the driver check, as there may be no driver at all.
    if (code == R::NextReceiptNo && NoDevice()) {
        closing.DateReceipt(ToDayNumber(GetWorkingDate()));
        return 1;
    }
    // No device means no open receipt on it, which is the answer -1.
    if (code == R::DeviceReceiptOpen && NoDevice())
        return -1;
    // Ending steps have nothing to do without a device and succeed at once, so the closing can go
    // on. Finishing and voiding still reach the monitor; cutting paper and closing in cash do not.
    if ((code == R::FinishDeviceReceipt || code == R::CutPaper || code == R::VoidDeviceReceipt
         || code == R::CloseReceiptInCash)
        && NoDevice()) {
        if (code == R::FinishDeviceReceipt || code == R::VoidDeviceReceipt)
            MonitorEvent(
                code == R::FinishDeviceReceipt ? MonitorCode::ReceiptFinished : MonitorCode::ReceiptVoided,
                TFiscCmdRec(), TFiscPayRec());
        return 1;
    }
    // A missing driver fails the request. The codes listed are those that clear the input queue on
    // failure in the switch below too, so the cashier's window behaves alike in both cases.
    if (!m_printer)
        return Result(false, code == R::OpenDeviceReceipt || code == R::SendSaleLine || code == R::SendPaymentLine
                                 || code == R::FinishDeviceReceipt || code == R::CloseReceiptInCash);
    TPosReceiptPrinter &driver = *m_printer;
    TPosReportsAndJournal &reports = *m_reports;
    bool ok = false;
    qint32 number = 0;
    switch (code) {
    case R::NextReceiptNo:
        // The counters are refreshed before the date and number are read; if that fails, the
        // receipt keeps the date and number it had.
        if (!driver.RefreshCounters())
            return -1;
        closing.DateReceipt(ToDayNumber(driver.GetDeviceDateTime()));
        // The driver is told whether this receipt is sent only at its closing, as it works out the
        // next number with that in mind.
        closing.NumberReceipt(NormaliseReceiptNo(
            driver.GetNextReceiptNo(m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::AtClosing)));
        return 1;
    case R::LastReceiptNo:
        // Without a last receipt time nothing is changed, so date and number are replaced together
        // or not at all.
        if (!driver.HasLastReceiptTime())
            return -1;
        closing.DateReceipt(ToDayNumber(driver.GetLastReceiptTime()));
        closing.NumberReceipt(NormaliseReceiptNo(driver.GetLastReceiptNo(false)));
        return 1;
    case R::RefreshDeviceState: return Result(driver.RefreshState());
    case R::SelectClerk:
        ok = NoDevice() || driver.SelectClerk(m_engine.Receipt.StatusRecord().ClerkNo);
        // The call stands left of the && so that the name is sent even when selecting the clerk
        // failed; either failure makes the answer -1. Without a device mode the selection is
        // skipped but the name still goes out.
        ok = driver.SetClerkName(m_engine.Receipt.StatusRecord().ClerkCode.text() + u'-' +
                                 GreekUpperCase(m_engine.Receipt.StatusRecord().ClerkName.text())) && ok;
        return Result(ok);
    case R::FooterLines: return Result(driver.SetFooterText(m_engine.Settings().FooterText));
    case R::CommentLines: return Result(driver.SetCommentText(m_engine.ReceiptComment()));
    case R::ConnectDevice: return Result(driver.IsConnected());
    case R::OpenDeviceReceipt: return OpenReceipt();
    case R::SendSaleLine: return SendSaleLine(line ? line->sale : nullptr);
    case R::PrintTotal:
        // The item count is written with up to ten significant digits and no trailing zeros, so 3
        // prints as "3".
        ok = driver.PrintReceiptTotal(QString::number(receipt.Header().ItemCount, 'g', 10), receipt.Header().Total);
        if (ok)
            MonitorEvent(MonitorCode::TotalPrinted, TFiscCmdRec(), TFiscPayRec());
        return Result(ok);
    case R::SendPaymentLine: return SendPaymentLine(line ? line->payment : nullptr, line ? line->card : nullptr);
    case R::CloseCollection: return Result(driver.CloseCollection());
    case R::FinishDeviceReceipt:
        ok = driver.FinishReceipt();
        if (ok)
            MonitorEvent(MonitorCode::ReceiptFinished, TFiscCmdRec(), TFiscPayRec());
        return Result(ok, true);
    case R::CutPaper: return Result(driver.CutReceipt());
    case R::VoidDeviceReceipt:
        ok = driver.VoidReceipt();
        if (ok)
            MonitorEvent(MonitorCode::ReceiptVoided, TFiscCmdRec(), TFiscPayRec());
        return Result(ok);
    case R::ZReport: return Result(reports.RunZReport());
    case R::XReport:
        // A number in the text asks for that X report; an empty or other text runs the plain one.
        if (ParseInteger(text, number))
            return Result(reports.RunXReportNo(number));
        return Result(reports.RunXReport());
    case R::ClerkReport:
        // Without a number in the text the report is for the clerk now in the status record.
        if (!ParseInteger(text, number))
            number = m_engine.Receipt.StatusRecord().ClerkNo;
        return Result(reports.RunClerkReport(number));
    case R::OpenDrawer: return Result(m_displays->OpenCashDrawer());
    case R::JournalFeed: return Result(driver.AdvancePaper(1));
    case R::PaperFeed: return Result(driver.AdvancePaper(0));
    case R::CloseReceiptInCash: return Result(driver.FinishReceiptInCash(), true);
    case R::DeviceReceiptOpen:
        // The state is read anew because IsReceiptOpen reports what the driver holds. The result
        // of the refresh is not used; the open flag alone decides.
        driver.RefreshState();
        if (!driver.IsReceiptOpen())
            return -1;
        MonitorEvent(MonitorCode::ReceiptOpened, TFiscCmdRec(), TFiscPayRec());
        return 1;
    default: return 0;
    }
}

qint32 TRetailBaseRequests::OpenReceipt()
{
    TPosReceiptPrinter &driver = *m_printer;
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    // The mode is set before BeginReceipt, so the receipt starts as training, plain document or
    // fiscal receipt.
    driver.SetPrintMode(quint8(DocumentMode(m_engine)));
    // The type's "issued by the cash register" flag travels with the receipt but
    // changes nothing here: every sale opens a receipt on the device.
    return Result(driver.BeginReceipt(receipt.TransCustomerAfm.text(), QString(), QString()), true);
}

qint32 TRetailBaseRequests::SendSaleLine(const TSalesRec *sent)
{
    // A request without its line counts as a failed send and clears the input queue.
    if (!sent)
        return Result(false, true);
    const TSalesRec &line = *sent;
    TFiscCmdRec command;
    command.Description = line.Description.text();
    command.ExtraText = line.Text1.text();
    command.Quantity = line.Quantity;
    command.Price = line.Price;
    command.Value = line.Value;
    // A zero VAT code is sent as an empty string; any other is one cp1253 byte decoded to its
    // character.
    command.VatCode = line.VatCode ? QString(SingleByteCodec::cp1253().decode(line.VatCode)) : QString();
    command.Department = line.Department;
    command.AdjustmentText = line.Text2.text();
    TPosReceiptPrinter &driver = *m_printer;
    bool ok = true;
    // A discount on the total has its own driver call. A kind without a device operation sends
    // nothing, keeps ok true and so answers 1, and its kind is still reported to the monitor.
    if (line.Kind == SaleLineKind::TotalDiscount)
        ok = driver.DiscountTotal(line.Description.text(), line.Value);
    else if (const auto kind = DeviceLineKind(line.Kind))
        ok = driver.BuildAndSendLine(*kind, command);
    if (ok)
        MonitorEvent(qint32(line.Kind), command, TFiscPayRec());
    return Result(ok, true);
}

qint32 TRetailBaseRequests::SendPaymentLine(const TPayLineRec *sent, const TCardTerminalRequest *card)
{
    if (!sent)
        return Result(false, true);
    const TPayLineRec &payment = *sent;
    // Without a card request the two texts printed beside the payment are empty.
    const TCardTerminalRequest texts = card ? *card : TCardTerminalRequest();
    const bool terminal = IsEftTerminal(payment.EftTerminal);
    // The window is told before the terminal takes part and again after AddPayment returns,
    // whether it succeeded or not, so the two calls stay paired.
    if (terminal)
        m_window.CardTerminal(true, payment.Amount);
    bool ok = m_printer->AddPayment(payment.Name.text(), payment.DeviceNo, payment.EftTerminal, texts.Text1,
                                    texts.Text2, payment.DefaultNames != 0, payment.Amount);
    if (terminal)
        m_window.CardTerminal(false, payment.Amount);
    // CheckStatus stands first so that it runs even when the payment was refused; the payment
    // succeeds only if both do.
    ok = m_printer->CheckStatus() && ok;
    if (ok)
        MonitorEvent(
            MonitorCode::PaymentSent, TFiscCmdRec(), TFiscPayRec { payment.Amount, payment.Name.text() });
    return Result(ok, true);
}

void TRetailBaseRequests::MonitorEvent(qint32 eventCode, const TFiscCmdRec &line, const TFiscPayRec &payment)
{
    if (!MonitorOn || !m_displays)
        return;
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    TFiscSaleRec sale;
    sale.DocumentKind = receipt.TransName.text();
    sale.ReceiptNo = receipt.ReceiptNo.text();
    sale.Cashier = m_engine.Receipt.StatusRecord().ClerkName.text();
    sale.DateTime = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    sale.UserId = QString::number(m_engine.Settings().PosNo);
    sale.CustomerTaxNumber = receipt.TransCustomerAfm.text();
    sale.ReceiptValue = receipt.Total;
    // A request without a payment of its own passes what the receipt has paid so far.
    TFiscPayRec paid = payment;
    // Only a payment with neither name nor amount counts as missing. If the receipt has 20.00
    // paid, a finish event passes 20.00, while a payment line of 5.00 passes its own 5.00.
    if (paid.Name.isEmpty() && paid.Amount == 0.0)
        paid.Amount = receipt.Paid;
    // The device has already carried out the request, so an exception from the monitor must not
    // turn its answer into a failure.
    try {
        m_displays->SendToMonitor(eventCode, line, sale, paid);
    } catch (const std::exception &) {
    }
}

qint32 TRetailBaseRequests::CardTransaction(const QString &amount, bool sale, const TRetailRequestLine *line)
{
    const TCardTerminalRequest *card = line ? line->card : nullptr;
    // Having no terminal to ask is not an error: the request answers 1 and the reply record stays
    // untouched.
    if (!card || !IsEftTerminal(card->Terminal) || !m_cardTerminal)
        return 1;
    const qint32 terminal = card->Terminal;
    // An unavailable terminal also answers 1 with the reply untouched, so a caller cannot take 1
    // alone as proof that the terminal replied.
    if (!m_cardTerminal->IsEftAvailable(terminal))
        return 1;
    TEFTInput input;
    // An amount that is not a number ends the request before the terminal is asked; the reply
    // record is not written.
    if (!ParseNumber(amount, input.Amount))
        return -1;
    input.ReceiptRef = QString::number(m_engine.Receipt.StatusRecord().ClerkNo);
    // Only the last two digits of the site number count: 305 gives "5", while 200 leaves 0 and
    // gives "0001".
    const int site = MainState().SiteNumber % 100;
    input.Operator = site == 0 ? QStringLiteral("0001") : QString::number(site);
    input.ProviderText1 = m_window.CardTerminalText();
    input.ProviderText2 = card->Text1;
    input.ProviderText3 = card->Text2;
    TEFTReplyRec reply;
    const bool ok = sale ? m_cardTerminal->EftPayment(terminal, input, reply)
                         : m_cardTerminal->EftType9Transaction(terminal, input, reply);
    // The reply goes into the request's reply record; a request that brings none drops it.
    TCardTerminalReply unread;
    // line cannot be null here, because card was taken from it and has been checked.
    TCardTerminalReply &result = line->reply ? *line->reply : unread;
    if (!ok) {
        // The record is emptied first, so no card number or transaction of an earlier reply stays
        // beside the refusal.
        result = TCardTerminalReply();
        result.NoReply = reply.NoReply;
        result.Refusal = reply.Answer;
        return -1;
    }
    // Each text is cut to a fixed length, here the first six card digits; longer replies lose
    // their end without an error.
    result.CardNo = reply.CardDigits.left(6);
    result.TerminalInfo = reply.TerminalIdSlash.left(50);
    result.TransactionInfo = reply.TransactionText.left(100);
    result.ProviderTransactionId = reply.TransactionId.left(150);
    if (sale) {
        // For a payment the terminal id comes from the device info, read after the transaction,
        // and the signature is the text sent with the request; a type 9 transaction takes both
        // from the reply.
        TEFTDevInfo info;
        m_cardTerminal->GetEftDevInfo(info);
        result.Signature = card->Text1.left(150);
        result.ProviderTerminalId = info.TerminalId.left(15);
    } else {
        result.Signature = reply.Signature.left(150);
        result.ProviderTerminalId = reply.TerminalId.left(15);
    }
    return 1;
}

qint32 TRetailBaseRequests::CardPaymentTaken(const QString &reference, const TRetailRequestLine *line)
{
    const TCardTerminalRequest *card = line ? line->card : nullptr;
    // With no card request, payment or terminal the question cannot be put, which is answered 0
    // like a terminal that does not know, and not 2.
    if (!card || !line->payment || !IsEftTerminal(card->Terminal) || !m_cardTerminal)
        return 0;
    // The terminal was asked the payment's amount in the pay mode's currency.
    switch (m_cardTerminal->EftTransactionTaken(card->Terminal, reference, line->payment->CurrencyAmount)) {
    case TEftLookup::Taken: return 1;
    case TEftLookup::NotTaken: return 2;
    case TEftLookup::Unknown: return 0;
    }
    return 0;
}
