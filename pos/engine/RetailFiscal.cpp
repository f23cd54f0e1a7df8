/*
 * Sends receipt requests to the fiscal device and the card terminal through the engine. The
 * FiscalRequest overloads first ask FiscalModeSends whether the current mode sends that code at
 * all, while the DeviceRequest overloads skip the question. Both end in SendDeviceRequest, which
 * turns the engine's answer into true or false and reports a device error to the log and the
 * cashier.
 */
#include "TRetailFiscal.h"

#include "RetailTexts.h"

#include <QCoreApplication>

using RetailTexts::tr;

namespace {

// Pads with zeros to four places: 7 gives "0007", while 12345 keeps its five digits.
QString FourDigits(qint32 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QChar(u'0'));
}

} // namespace

bool TRetailFiscal::DeviceRequest(RetailRequest code, const QString &text)
{
    return SendDeviceRequest(code, text, nullptr);
}

bool TRetailFiscal::DeviceRequest(RetailRequest code, const TSalesRec &line)
{
    // The carrier only points at the caller's objects, so it is valid just for the length of this
    // call.
    const TRetailRequestLine carried{&line, nullptr};
    return SendDeviceRequest(code, QString(), &carried);
}

bool TRetailFiscal::DeviceRequest(RetailRequest code, const TPayLineRec &payment, const TCardTerminalRequest &card)
{
    const TRetailRequestLine carried{nullptr, &payment, &card};
    return SendDeviceRequest(code, QString(), &carried);
}

bool TRetailFiscal::DeviceRequest(RetailRequest code, const QString &text, const TCardTerminalRequest &card,
                                  TCardTerminalReply &reply)
{
    const TRetailRequestLine carried{nullptr, nullptr, &card, &reply};
    return SendDeviceRequest(code, text, &carried);
}

// Hands back the engine's answer as it is and reads no device error, so the caller has to judge
// the number itself.
qint32 TRetailFiscal::AskCardTerminal(RetailRequest code, const QString &text, const TPayLineRec &payment,
                                      const TCardTerminalRequest &card)
{
    const TRetailRequestLine carried{nullptr, &payment, &card};
    return m_engine.SendRequest(code, text, &carried);
}

bool TRetailFiscal::SendDeviceRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line)
{
    if (m_engine.SendRequest(code, text, line) >= 1)
        return true;
    // Starting at -1 makes a failure count as an error even if DeviceError fills in nothing; an
    // error of 0 ends in a silent false.
    qint32 error = -1;
    QString errorText;
    m_engine.DeviceError(error, errorText);
    if (error == 0)
        return false;
    m_engine.LogDeviceError(QStringLiteral("FISCAL ERROR: ") + FourDigits(error) + QStringLiteral("  CMD:")
        + FourDigits(quint8(code)) + QStringLiteral("  MSG: ") + errorText);
    m_engine.TellCashier(tr("Σφάλμα συστήματος POS: ") + QString::number(error) + QStringLiteral("\r\n") + errorText,
        tr("ΣΦΑΛΜΑ POS:") + QString::number(error), errorText, 2);
    return false;
}

bool TRetailFiscal::FiscalModeSends(RetailRequest code) const
{
    switch (m_engine.FiscalMode()) {
    case ReceiptFiscalMode::AtClosing:
        return code == RetailRequest::FinishDeviceReceipt || code == RetailRequest::CloseReceiptInCash;
    case ReceiptFiscalMode::PaymentsAtClosing:
        return code != RetailRequest::SendPaymentLine;
    case ReceiptFiscalMode::NoDevice:
        return false;
    // A mode not listed above sends every code.
    default:
        return true;
    }
}

// A request held back by the mode returns true, so success here does not prove that the device
// received anything.
bool TRetailFiscal::FiscalRequest(RetailRequest code)
{
    return FiscalModeSends(code) ? DeviceRequest(code) : true;
}

bool TRetailFiscal::FiscalRequest(RetailRequest code, const TSalesRec &line)
{
    return FiscalModeSends(code) ? DeviceRequest(code, line) : true;
}

bool TRetailFiscal::FiscalRequest(RetailRequest code, const TPayLineRec &payment, const TCardTerminalRequest &card)
{
    return FiscalModeSends(code) ? DeviceRequest(code, payment, card) : true;
}
