#include "TRetailBaseRequests.h"

#include "RetailConvert.h"
#include "T_Retail.h"

#include "core/settings/MainState.h"
#include "core/text/greektext.h"
#include "core/text/singlebytecodec.h"
#include "devices/fiscal/FiscRecords.h"
#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/peripherals/T_CashScaleDM.h"

#include <cmath>

namespace {

const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0));

// The driver's document mode of the receipt: 2 training, 1 a plain document,
// 0 a fiscal receipt.
qint32 DocumentMode(const T_Retail &engine)
{
    if (engine.TrainingMode)
        return 2;
    return engine.Status.Receipt.Fiscal == 0 ? 1 : 0;
}

} // namespace

TRetailBaseRequests::TRetailBaseRequests(T_Retail &engine, T_PointOfSalesDM *driver)
    : m_engine(engine)
    , m_driver(driver)
{
}

QString TRetailBaseRequests::NormaliseReceiptNo(const QString &number)
{
    QString digits = number.left(9);
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.isEmpty() ? QString() : digits.rightJustified(6, u'0');
}

double TRetailBaseRequests::ToDayNumber(const QDateTime &dateTime)
{
    return double(dayZero.msecsTo(dateTime)) / 86400000.0;
}

QDateTime TRetailBaseRequests::FromDayNumber(double days)
{
    return dayZero.addMSecs(qint64(std::llround(days * 86400000.0)));
}

qint32 TRetailBaseRequests::HandleRequest(const QString &text, quint8 code)
{
    if (OnRequestSeen)
        OnRequestSeen();
    const auto key = [this](int qtKey) {
        if (OnWindowKey)
            OnWindowKey(qtKey);
    };
    switch (code) {
    case 0: key(SwapTabEnter ? Qt::Key_Return : Qt::Key_Tab); return 0;
    case 1: key(SwapTabEnter ? Qt::Key_Tab : Qt::Key_Return); return 0;
    case 2:
    case 3: key(Qt::Key_Escape); return 0;
    case 4: key(Qt::Key_Backspace); return 0;
    case 5: key(Qt::Key_Left); return 0;
    case 6: key(Qt::Key_Right); return 0;
    case 7: key(Qt::Key_Up); return 1;
    case 8: key(Qt::Key_Down); return 1;
    case 15: {
        double weight = 0.0;
        QString message;
        if (!m_driver || !m_driver->Scale || !m_driver->Scale->ReadWeight(weight, message, 0.0, QString()))
            return -1;
        m_engine.SetInputText(TextToKeyCodes(QString::number(weight, 'f', 3)));
        return 1;
    }
    case 19:
        if (OnShowDisplay)
            OnShowDisplay(m_engine.DisplayMsg.Line1, m_engine.DisplayMsg.Line2);
        return 1;
    case 20:
    case 21:
        if (OnShowDisplayLine)
            OnShowDisplayLine(code - 19, text);
        return 0;
    case 22:
        if (m_driver) {
            m_driver->ShowOnCustomerDisplays(m_engine.DisplayMsg.Line1, m_engine.DisplayMsg.Line2, 0);
            const quint8 state = m_engine.State();
            m_driver->SetCustomerDisplaysState(state == 1 || state == 2 || state == 9 ? 6 : 5);
        }
        return 0;
    case 23:
        if (OnShowMessage)
            OnShowMessage(m_engine.DisplayMsg);
        return 0;
    case 26:
        if (OnProcessEvents)
            OnProcessEvents();
        return 0;
    case 27:
        if (OnBeep) {
            if (text == u"1000")
                OnBeep(600, 600);
            else
                OnBeep(800, 200);
        }
        return 0;
    case 31:
    case 32:
    case 82:
    case 89:
        return 1;
    case 56:
        if (OnStatusPanels)
            OnStatusPanels();
        return 1;
    case 59:
        if (OnCloseWindow)
            OnCloseWindow();
        return 1;
    case 62:
        if (m_driver)
            m_driver->PrintMode = quint8(DocumentMode(m_engine));
        return 1;
    case 90:
        if (OnClearOwnText)
            OnClearOwnText();
        return 1;
    default:
        return DeviceAnswer(text, code);
    }
}

bool TRetailBaseRequests::NoDevice() const
{
    return m_engine.Status.FiscalMode == 3;
}

qint32 TRetailBaseRequests::Result(bool ok, bool clearQueue)
{
    if (!ok && clearQueue && OnClearInputQueue)
        OnClearInputQueue();
    return ok ? 1 : -1;
}

qint32 TRetailBaseRequests::DeviceAnswer(const QString &text, quint8 code)
{
    TReceiptRec &receipt = m_engine.Status.Receipt;
    const bool isDeviceRequest = (code >= 33 && code <= 55 && code != 44 && code != 52) || code == 60 || code == 73;
    if (!isDeviceRequest)
        return 0;
    if (code == 33 && NoDevice()) {
        receipt.ReceiptDate = ToDayNumber(GetWorkingDate());
        return 1;
    }
    if (code == 73 && NoDevice())
        return -1;
    if ((code == 46 || code == 47 || code == 48 || code == 60) && NoDevice())
        return 1;
    if (!m_driver)
        return Result(false, code == 40 || code == 41 || code == 43 || code == 46 || code == 60);
    T_PointOfSalesDM &driver = *m_driver;
    bool ok = false;
    qint32 number = 0;
    switch (code) {
    case 33:
        if (!driver.RefreshCounters())
            return -1;
        receipt.ReceiptDate = ToDayNumber(driver.DeviceDateTime);
        receipt.ReceiptNo.setText(NormaliseReceiptNo(driver.GetNextReceiptNo(m_engine.Status.FiscalMode == 1)));
        return 1;
    case 34:
        if (!driver.HasLastReceiptTime())
            return -1;
        receipt.ReceiptDate = ToDayNumber(driver.GetLastReceiptTime());
        receipt.ReceiptNo.setText(NormaliseReceiptNo(driver.GetLastReceiptNo(false)));
        return 1;
    case 35: return Result(driver.RefreshState());
    case 36:
        ok = NoDevice() || driver.SelectClerk(m_engine.Status.ClerkNo);
        ok = driver.SetClerkName(m_engine.Status.ClerkCode.text() + u'-' +
                                 GreekUpperCase(m_engine.Status.ClerkName.text())) && ok;
        return Result(ok);
    case 37: return Result(driver.SetFooterText(m_engine.FooterText));
    case 38: return Result(driver.SetCommentText(m_engine.CommentText));
    case 39: return Result(driver.IsConnected());
    case 40: return OpenReceipt();
    case 41: return SendSaleLine();
    case 42:
        return Result(driver.PrintReceiptTotal(QString::number(receipt.ItemCount, 'g', 10), receipt.Total));
    case 43: return SendPaymentLine();
    case 45: return Result(driver.CloseCollection());
    case 46: return Result(driver.FinishReceipt(), true);
    case 47: return Result(driver.CutReceipt());
    case 48: return Result(driver.VoidReceipt());
    case 49: return Result(driver.RunZReport());
    case 50:
        if (ParseInteger(text, number))
            return Result(driver.RunXReportNo(number));
        return Result(driver.RunXReport());
    case 51:
        if (!ParseInteger(text, number))
            number = m_engine.Status.ClerkNo;
        return Result(driver.RunClerkReport(number));
    case 53: return Result(driver.OpenCashDrawer());
    case 54: return Result(driver.AdvancePaper(1));
    case 55: return Result(driver.AdvancePaper(0));
    case 60: return Result(driver.FinishReceiptInCash(), true);
    case 73:
        driver.RefreshState();
        return driver.ReceiptOpen || driver.DocumentOpen ? 1 : -1;
    default: return 0;
    }
}

qint32 TRetailBaseRequests::OpenReceipt()
{
    T_PointOfSalesDM &driver = *m_driver;
    const TReceiptRec &receipt = m_engine.Status.Receipt;
    driver.PrintMode = quint8(DocumentMode(m_engine));
    bool ok = false;
    if (receipt.EnableInvoice) {
        TFiscAccRec account;
        ok = OnInvoiceCustomer && OnInvoiceCustomer(account) && driver.BeginInvoice(account);
    } else {
        ok = driver.BeginReceipt(receipt.TransCustomerAfm.text(), QString(), QString());
    }
    return Result(ok, true);
}

qint32 TRetailBaseRequests::SendSaleLine()
{
    const qint32 index = m_engine.Status.Receipt.SaleCount - 1;
    if (index < 0 || std::size_t(index) >= m_engine.SaleLines.size())
        return Result(false, true);
    const TSaleLine &sale = *m_engine.SaleLines[std::size_t(index)];
    const TSalesRec &line = sale.rec;
    TFiscCmdRec command;
    command.Description = line.Description.text();
    command.ExtraText = line.Text1.text();
    command.Quantity = line.Quantity;
    command.Price = line.Price;
    command.Value = line.Value;
    command.VatCode = line.VatCode ? QString(SingleByteCodec::cp1253().decode(line.VatCode)) : QString();
    command.Department = line.Department;
    command.AdjustmentText = line.Text2.text();
    T_PointOfSalesDM &driver = *m_driver;
    bool ok = true;
    switch (line.Kind) {
    case 0: ok = driver.SendSaleLine(command); break;
    case 1: ok = driver.SendVoidLine(command); break;
    case 2:
    case 7:
    case 8:
    case 9: ok = driver.SendDiscountLine(command); break;
    case 3: ok = driver.SendRefundLine(command); break;
    case 5: ok = driver.SendCouponLine(command); break;
    case 6: ok = driver.DiscountTotal(line.Description.text(), line.Value); break;
    default: break;
    }
    return Result(ok, true);
}

qint32 TRetailBaseRequests::SendPaymentLine()
{
    const qint32 index = m_engine.Status.Receipt.PaymentCount - 1;
    if (index < 0 || std::size_t(index) >= m_engine.PaymentLines.size())
        return Result(false, true);
    const TPayLineRec &payment = m_engine.PaymentLines[std::size_t(index)];
    const bool terminal = payment.EftTerminal == 1 || payment.EftTerminal == 2;
    if (terminal && OnCardTerminal)
        OnCardTerminal(true, payment.Amount);
    bool ok = m_driver->AddPayment(payment.Name.text(), payment.DeviceNo, payment.EftTerminal, m_engine.EftText1,
                                   m_engine.EftText2, payment.DefaultNames != 0, payment.Amount);
    if (terminal && OnCardTerminal)
        OnCardTerminal(false, payment.Amount);
    ok = m_driver->CheckStatus() && ok;
    return Result(ok, true);
}
