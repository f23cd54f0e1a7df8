/*
 * Stores driver and params before opening the port, so an override of OpenPort can read them.
 */
#include "T_CashDrawerDM.h"

T_CashDrawerDM::T_CashDrawerDM(QObject *parent) : QObject(parent) {}

T_CashDrawerDM::~T_CashDrawerDM() = default;

bool T_CashDrawerDM::OpenPort()
{
    return false;
}

bool T_CashDrawerDM::ClosePort()
{
    return false;
}

bool T_CashDrawerDM::OpenDrawer()
{
    return false;
}

bool T_CashDrawerDM::Connect(T_PointOfSalesDM *driver, const QByteArray &params)
{
    Driver = driver;
    Params = params;
    return OpenPort();
}

bool T_CashDrawerDM::Disconnect()
{
    // The result is ignored; Disconnect answers true even when closing fails.
    ClosePort();
    return true;
}
