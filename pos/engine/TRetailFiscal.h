#pragma once

#include "RetailCodes.h"
#include "RetailRecords.h"

#include <QString>

// What the fiscal requests need of the engine: the request sent through the
// window, the device's last error, the log and the cashier's message of a
// refusal, and the receipt's fiscal mode. The engine implements it.
class TRetailFiscalServices
{
public:
    // The request to the window's layers; its answer, 0 when no layer takes it.
    virtual qint32 SendRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line) = 0;
    // The device's last error: its number (0 none) and text.
    virtual void DeviceError(qint32 &error, QString &text) = 0;
    // The device's refusal written to the station's log.
    virtual void LogDeviceError(const QString &text) = 0;
    // The cashier told: a message box of text, and the display's two lines.
    virtual void TellCashier(const QString &text, const QString &line1, const QString &line2, quint8 kind) = 0;
    virtual ReceiptFiscalMode FiscalMode() const = 0;

protected:
    ~TRetailFiscalServices() = default;
};

// The receipt's requests to the fiscal device: a request sent through the
// window, its refusal logged and shown to the cashier with the device's error,
// and whether the receipt's fiscal mode sends the request to the device at all.
class TRetailFiscal
{
public:
    explicit TRetailFiscal(TRetailFiscalServices &engine)
        : m_engine(engine)
    {
    }
    TRetailFiscal(const TRetailFiscal &) = delete;
    TRetailFiscal &operator=(const TRetailFiscal &) = delete;

    bool DeviceRequest(RetailRequest code, const QString &text = {});
    bool DeviceRequest(RetailRequest code, const TSalesRec &line);
    // A request that carries the payment line it prints with the card texts
    // printed beside it (SendPaymentLine).
    bool DeviceRequest(RetailRequest code, const TPayLineRec &payment, const TCardTerminalRequest &card);
    // A card payment on the terminal of card (CardPayment, CardType9Transaction),
    // text its amount; the terminal's reply is filled into reply.
    bool DeviceRequest(RetailRequest code, const QString &text, const TCardTerminalRequest &card,
                       TCardTerminalReply &reply);
    // A question to the terminal of card about payment (CardPaymentTaken, text
    // its reference): the window's answer as it is, nothing logged or shown.
    qint32 AskCardTerminal(RetailRequest code, const QString &text, const TPayLineRec &payment,
                           const TCardTerminalRequest &card);
    // The device request when the receipt's fiscal mode sends it; true when it does not.
    bool FiscalRequest(RetailRequest code);
    bool FiscalRequest(RetailRequest code, const TSalesRec &line);
    bool FiscalRequest(RetailRequest code, const TPayLineRec &payment, const TCardTerminalRequest &card);
    // Whether the receipt's fiscal mode sends the request to the device at all.
    bool FiscalModeSends(RetailRequest code) const;

private:
    bool SendDeviceRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line);

    TRetailFiscalServices &m_engine;
};
