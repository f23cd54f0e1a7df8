/*
 * Runs cash payments by posting requests to the machine and polling it until the payment ends.
 * OpenTerminal has to supply the address and credentials first; a login then yields the token that
 * the later requests carry. Each request passes through Exchange, which replaces LastReply, so its
 * values must be read before the next request. StartPayment ties these steps together, reports
 * progress to a display and tracks in m_outcomeKnown whether a false result leaves open what
 * happened to the cash.
 */
#include "CashMatic.h"

#include "WorkerThread.h"

#include <core/json/jsondocument.h>
#include <core/json/jsontext.h>
#include <core/net/HttpsClient.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/TextHelpers.h>

#include <QCoreApplication>

namespace cashmatic {

const QString AuthorizationHeader = QStringLiteral("Authorization");

// The payment's display when no window is registered: shows nothing, never cancels.
class TNoDisplay final : public TCashPaymentDisplay
{
public:
    void ShowRequested(double) override {}
    void ShowAmounts(double, double, double, double) override {}
    void ShowStatus(const QString &, TCashStatusColour) override {}
    bool CancelRequested() const override { return false; }
};

std::unique_ptr<THttpsClient> MakeClient()
{
    auto client = std::make_unique<THttpsClient>();
    client->SetHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive"));
    client->SetContentType(QStringLiteral("application/json;"));
    client->SetHeader(QStringLiteral("Accept"), QStringLiteral("application/json"));
    client->SetTimeouts({30000, 30000, 0});
    return client;
}

} // namespace cashmatic

std::function<std::unique_ptr<TCashPaymentDisplay>()> &CashPaymentDisplay()
{
    static std::function<std::unique_ptr<TCashPaymentDisplay>()> factory;
    return factory;
}

TCashMaticDataModule::TCashMaticDataModule(QObject *parent)
    : T_CashTerminalDM(parent)
    , m_client(cashmatic::MakeClient())
{
}

TCashMaticDataModule::~TCashMaticDataModule() = default;

bool TCashMaticDataModule::OpenTerminal()
{
    Host = ExtractRSField(Params, 1);
    bool portRead = false;
    // A port that is not a number leaves Port at 0 and gives false, but the other fields are
    // filled all the same.
    Port = ExtractRSField(Params, 2).trimmed().toInt(&portRead);
    UserName = ExtractRSField(Params, 5);
    Password = ExtractRSField(Params, 6);
    return portRead;
}

bool TCashMaticDataModule::CloseTerminal()
{
    // Closing is not final: the settings and the token stay, and the next Exchange makes a new
    // client.
    m_client.reset();
    return true;
}

QByteArray TCashMaticDataModule::LoginBody() const
{
    TJsonDocument body;
    body.AddString(QStringLiteral("username"), UserName);
    body.AddString(QStringLiteral("password"), Password);
    return body.ToText().toUtf8();
}

QByteArray TCashMaticDataModule::StartPaymentBody(double amountInCents)
{
    // The separator is fixed to a point because a decimal comma would not be valid JSON. An amount
    // of 1250 gives {"amount": 1250, "queueAllowed": false}.
    return "{\"amount\": " + FloatToStrWithSeparator(amountInCents, u'.').toLatin1() + ", \"queueAllowed\": false}";
}

bool TCashMaticDataModule::Exchange(const QString &path, const QByteArray &body, bool withToken)
{
    // Cleared first, so that after a failed request the previous reply cannot be read as the new
    // one.
    LastReply.clear();
    if (!m_client)
        m_client = cashmatic::MakeClient();
    // The client is kept between requests, so the token header is removed before and after each
    // one; otherwise a login could go out with an old token.
    m_client->RemoveHeader(cashmatic::AuthorizationHeader);
    if (withToken)
        m_client->SetHeader(cashmatic::AuthorizationHeader, QStringLiteral("Bearer ") + m_token);
    const QString url = QStringLiteral("https://") + Host + u':' + QString::number(Port) + u'/' + path;
    THttpsClient *client = m_client.get();
    THttpResult result;
    // The lambda writes to a local by reference, so this call must not return before the post has
    // finished; the result is read straight afterwards.
    RunOnWorkerThread([&] { result = client->Post(url, body); });
    m_client->RemoveHeader(cashmatic::AuthorizationHeader);
    // True from this method means that a reply arrived, not that the machine agreed. StartPayment
    // therefore checks the reply's code itself.
    if (!result.Completed) {
        Error = {QStringLiteral("999"), result.Error, QStringLiteral("Communication error"), QString()};
        return false;
    }
    // Unescaping turns a reply such as "{\"code\":0}" into "{"code":0}", and dropping the outer
    // quotes leaves {"code":0}, which ReadValue can scan. A lone quote gives an empty reply.
    QString reply = JsonUnescape(QString::fromUtf8(result.Body));
    if (reply.startsWith(u'"'))
        reply = reply.size() < 2 ? QString() : reply.mid(1, reply.size() - 2);
    LastReply = reply;
    return true;
}

QString TCashMaticDataModule::ReadValue(const QString &key) const
{
    return JsonValue(LastReply, key);
}

bool TCashMaticDataModule::Login()
{
    return Exchange(QStringLiteral("api/user/Login"), LoginBody(), false);
}

bool TCashMaticDataModule::GetDeviceInfoRequest()
{
    return Exchange(QStringLiteral("api/device/GetDeviceInfo"), QByteArray(), true);
}

bool TCashMaticDataModule::StartPaymentRequest(double amountInCents)
{
    return Exchange(QStringLiteral("api/transaction/StartPayment"), StartPaymentBody(amountInCents), true);
}

bool TCashMaticDataModule::ActiveTransaction()
{
    return Exchange(QStringLiteral("api/device/ActiveTransaction"), QByteArray(), true);
}

bool TCashMaticDataModule::LastTransaction()
{
    return Exchange(QStringLiteral("api/device/LastTransaction"), QByteArray(), true);
}

bool TCashMaticDataModule::CancelPaymentRequest()
{
    return Exchange(QStringLiteral("api/transaction/CancelPayment"), QByteArray(), true);
}

void TCashMaticDataModule::GetDeviceInfo(QString &deviceName, QString &model, QString &serialNumber)
{
    if (!Login())
        return;
    // The token must be taken out of LastReply now, because the next request both sends it and
    // replaces that reply.
    m_token = ReadValue(QStringLiteral("token"));
    if (!GetDeviceInfoRequest())
        return;
    deviceName = ReadValue(QStringLiteral("deviceName"));
    model = ReadValue(QStringLiteral("model"));
    serialNumber = ReadValue(QStringLiteral("serialNumber"));
}

bool TCashMaticDataModule::CancelPayment()
{
    return CancelPaymentRequest();
}

bool TCashMaticDataModule::readAmounts(TAmounts &amounts)
{
    // Pairing each key with its target lets the four amounts share one parsing and error path.
    const struct
    {
        const char *key;
        double *target;
    } members[] = {{"requested", &amounts.Requested},
                   {"inserted", &amounts.Inserted},
                   {"dispensed", &amounts.Dispensed},
                   {"notDispensed", &amounts.NotDispensed}};
    for (const auto &member : members) {
        const QString key = QLatin1String(member.key);
        QString text = ReadValue(key);
        // An empty notDispensed counts as zero. The other three have no such default, so an empty
        // text there fails as not a number.
        if (text.isEmpty() && key == u"notDispensed")
            text = QStringLiteral("0");
        bool read = false;
        // The reply counts in hundredths, so "1250" becomes 12.50. Amounts stored before a failing
        // one keep their new values.
        const double hundredths = text.toDouble(&read);
        if (!read || !qIsFinite(hundredths)) {
            Error = {QStringLiteral("999"), QStringLiteral("\"%1\" is not a number: '%2'").arg(key, text),
                     QStringLiteral("Invalid reply"), QString()};
            return false;
        }
        *member.target = hundredths / 100.0;
    }
    return true;
}

bool TCashMaticDataModule::errorEnd(TCashPaymentDisplay &display)
{
    // Error must be filled before this call. The three-second hold keeps the message visible,
    // since the display is released when StartPayment returns; the constant false lets callers
    // return this call directly.
    display.ShowStatus(Error.Code + QStringLiteral(" - ") + Error.Message, TCashStatusColour::Red);
    QCoreApplication::processEvents();
    wait(3000);
    return false;
}

void TCashMaticDataModule::wait(int milliseconds)
{
    if (Pause) {
        Pause(milliseconds);
        return;
    }
    ProcessEventsFor(milliseconds);
}

bool TCashMaticDataModule::StartPayment(double amount)
{
    std::unique_ptr<TCashPaymentDisplay> display;
    if (CashPaymentDisplay())
        display = CashPaymentDisplay()();
    // An unset factory and one that returns null both end here, so the rest of the method can use
    // the display without null checks.
    if (!display)
        display = std::make_unique<cashmatic::TNoDisplay>();
    display->ShowRequested(amount);
    display->ShowStatus(QStringLiteral("Connecting"), TCashStatusColour::Plain);

    // A failed login leaves the outcome known, since no payment has been requested yet. This also
    // clears the state left by an earlier payment.
    m_outcomeKnown = true;
    if (!Login())
        return errorEnd(*display);
    m_token = ReadValue(QStringLiteral("token"));
    // From the request on, a payment that ends without the machine's own answer
    // may have taken the cash.
    m_outcomeKnown = false;
    // The machine is asked in hundredths: an amount of 12.50 goes out as 1250.
    if (!StartPaymentRequest(amount * 100.0))
        return errorEnd(*display);
    const QString code = ReadValue(QStringLiteral("code"));
    // Any code but "0" is taken as the machine's refusal, which settles the outcome, so the flag
    // is set again before the message is held.
    if (code != u"0") {
        m_outcomeKnown = true;
        display->ShowStatus(code + QStringLiteral(" - ") + ReadValue(QStringLiteral("message")),
                            TCashStatusColour::Red);
        wait(3000);
        return false;
    }

    QString operation;
    TAmounts amounts;
    // The operation starts empty, so at least one poll is made unless a cancel is already pending.
    // Besides idle and cancel, a failed poll, unreadable amounts or undispensed change end the
    // loop.
    while (operation != u"idle" && !display->CancelRequested()) {
        if (!ActiveTransaction())
            return errorEnd(*display);
        // LastReply is read after this wait, so nothing that runs during it may send another
        // request through this object.
        wait(200);
        operation = ReadValue(QStringLiteral("operation"));
        // The amounts of an idle reply are not read; the closing figures come from LastTransaction
        // below.
        if (operation != u"idle") {
            display->ShowStatus(operation, TCashStatusColour::Plain);
            if (!readAmounts(amounts))
                return errorEnd(*display);
            display->ShowAmounts(amounts.Requested, amounts.Inserted, amounts.Dispensed, amounts.NotDispensed);
        }
        // Change that could not be paid out stops the polling but is no failure: control goes on
        // to the last transaction, and the payment can still give true.
        if (amounts.NotDispensed > 0) {
            display->ShowStatus(QStringLiteral("not Dispensed !"), TCashStatusColour::Teal);
            break;
        }
        QCoreApplication::processEvents();
    }

    if (display->CancelRequested()) {
        m_outcomeKnown = true;
        display->ShowStatus(QStringLiteral("canceled"), TCashStatusColour::Red);
        wait(3000);
        return false;
    }
    // The last poll may predate the end of the payment, so the final amounts are fetched anew. A
    // failure here returns false with the outcome still unknown, because the cash may already be
    // in the machine.
    if (!LastTransaction() || !readAmounts(amounts))
        return errorEnd(*display);
    display->ShowAmounts(amounts.Requested, amounts.Inserted, amounts.Dispensed, amounts.NotDispensed);
    if (amounts.NotDispensed > 0)
        display->ShowStatus(QStringLiteral("not Dispensed"), TCashStatusColour::Teal);
    else
        display->ShowStatus(QStringLiteral("completed"), TCashStatusColour::Blue);
    // The final amounts have been read, so the outcome is settled before the closing one-second
    // hold.
    m_outcomeKnown = true;
    wait(1000);
    return true;
}
