/*
 * Opens the station's device and tests its link; a failed test returns false but leaves Active
 * set.
 */
#include "T_RetailClientDM.h"

#include <core/settings/AppSettings.h>

T_RetailClientDM::T_RetailClientDM(QObject *parent) : T_FiscalDeviceDM(parent)
{
}

bool T_RetailClientDM::Activate()
{
    if (!T_FiscalDeviceDM::Activate())
        return false;
    return Test();
}

int T_RetailClientDM::GetCurrencyDecimals()
{
    return AppSettings().MoneyDecimals;
}
