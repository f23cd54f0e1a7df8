#pragma once

#include "T_FiscalDeviceDM.h"

// The base of the station's own device holder: its activation runs the link
// test too, and the result is the test's.
class T_RetailClientDM : public T_FiscalDeviceDM
{
    Q_OBJECT
public:
    explicit T_RetailClientDM(QObject *parent = nullptr);

    bool Activate() override;
    // The program's currency decimals.
    virtual int GetCurrencyDecimals();
};
