#pragma once

#include "RetailCodes.h"
#include "RetailRecords.h"

#include <QString>

class T_Retail;

// The receipt's requests to the fiscal device: a request sent through the
// window, its refusal logged and shown to the cashier with the device's error,
// and whether the receipt's fiscal mode sends the request to the device at all.
class TRetailFiscal
{
public:
    explicit TRetailFiscal(T_Retail &engine)
        : m_engine(engine)
    {
    }
    TRetailFiscal(const TRetailFiscal &) = delete;
    TRetailFiscal &operator=(const TRetailFiscal &) = delete;

    bool DeviceRequest(RetailRequest code, const QString &text = {});
    bool DeviceRequest(RetailRequest code, const TSalesRec &line);
    // A request that carries the payment line it prints (SendPaymentLine).
    bool DeviceRequest(RetailRequest code, const TPayLineRec &payment);
    // The device request when the receipt's fiscal mode sends it; true when it does not.
    bool FiscalRequest(RetailRequest code);
    bool FiscalRequest(RetailRequest code, const TSalesRec &line);
    bool FiscalRequest(RetailRequest code, const TPayLineRec &payment);
    // Whether the receipt's fiscal mode sends the request to the device at all.
    bool FiscalModeSends(RetailRequest code) const;

private:
    bool SendDeviceRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line);

    T_Retail &m_engine;
};
