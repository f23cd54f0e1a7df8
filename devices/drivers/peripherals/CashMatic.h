#pragma once

#include <devices/peripherals/T_CashTerminalDM.h>

#include <QString>

#include <functional>
#include <memory>

class THttpsClient;

// The outcome of a failed cash-machine request: code, message, description and
// a fourth text this driver leaves empty.
struct TCashErrorRec
{
    QString Code;
    QString Message;
    QString Description;
    QString Text4;
};

// The colours of the payment window's status line.
enum class TCashStatusColour { Plain, Red, Teal, Blue };

// What a payment shows while it runs: the payment window of the forms library,
// created for one payment and released when it ends.
class TCashPaymentDisplay
{
public:
    virtual ~TCashPaymentDisplay() = default;
    virtual void ShowRequested(double amount) = 0;
    virtual void ShowAmounts(double requested, double inserted, double dispensed, double notDispensed) = 0;
    virtual void ShowStatus(const QString &text, TCashStatusColour colour) = 0;
    // Whether the cashier has asked to cancel.
    virtual bool CancelRequested() const = 0;
};

// Makes the payment window; the peripheral windows fill it at start-up. Unfilled,
// a payment runs without a window (and cannot be cancelled).
std::function<std::unique_ptr<TCashPaymentDisplay>()> &CashPaymentDisplay();

// The CashMatic cash-payment machine: a REST interface over HTTPS with JSON bodies
// and a bearer token from a login. Each request runs on a worker thread while the
// calling thread processes events. The base's slots carry the operations:
// OpenTerminal reads the settings, GetDeviceInfo reads the identity,
// StartPayment runs one payment with the payment window, CancelPayment asks the
// machine to cancel, CloseTerminal releases the HTTPS client.
class TCashMaticDataModule final : public T_CashTerminalDM
{
    Q_OBJECT
public:
    explicit TCashMaticDataModule(QObject *parent = nullptr);
    ~TCashMaticDataModule() override;

    // Logs in and fills the three texts from the machine's identity; on any
    // failure they are left as they were.
    void GetDeviceInfo(QString &deviceName, QString &model, QString &serialNumber) override;
    // One payment of the amount (currency units) with the payment window; true
    // when the machine took it, also when it could not pay out all the change.
    bool StartPayment(double amount) override;
    // Asks the machine to cancel, with the token of the last login.
    bool CancelPayment() override;
    // False after a payment that failed once the machine was asked to take the
    // amount, without its refusal or the cashier's cancel: no reply, a poll or
    // the last transaction that failed or could not be read.
    bool PaymentOutcomeKnown() const override { return m_outcomeKnown; }
    // Reads the settings text: 1 host, 2 port, 5 user name, 6 password; false
    // when the port is not a number.
    bool OpenTerminal() override;
    bool CloseTerminal() override;

    // The requests of the machine's interface; each keeps its reply in LastReply.
    bool Login();
    bool GetDeviceInfoRequest();
    bool StartPaymentRequest(double amountInCents);
    bool ActiveTransaction();
    bool LastTransaction();
    bool CancelPaymentRequest();

    // Posts the body to the path on a worker thread. A failed request fills
    // Error with code "999"; a reply that is one JSON string is unwrapped.
    bool Exchange(const QString &path, const QByteArray &body, bool withToken);
    // A member of the last reply, by the plain scan of the JSON helpers.
    QString ReadValue(const QString &key) const;
    // The login body: "username" and "password" through the JSON writer.
    QByteArray LoginBody() const;
    static QByteArray StartPaymentBody(double amountInCents);

    QString Host;
    int Port = 0;
    QString UserName;
    QString Password;
    QString LastReply;
    TCashErrorRec Error;
    // Waits while processing events; the polling's 200 ms and the status holds
    // of 1 and 3 s go through it (tests replace it).
    std::function<void(int milliseconds)> Pause;

private:
    struct TAmounts
    {
        double Requested = 0.0;
        double Inserted = 0.0;
        double Dispensed = 0.0;
        double NotDispensed = 0.0;
    };
    // Reads the four amounts of the last reply in currency units; false (and
    // Error filled) when one is not a number.
    bool readAmounts(TAmounts &amounts);
    bool errorEnd(TCashPaymentDisplay &display);
    void wait(int milliseconds);

    std::unique_ptr<THttpsClient> m_client;
    QString m_token;
    bool m_outcomeKnown = true;
};
