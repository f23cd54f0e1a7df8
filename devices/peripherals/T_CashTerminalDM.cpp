/*
 * Supplies the fallback for a cash machine driver: Connect stores its arguments before
 * OpenTerminal, and payments are refused.
 */
#include "T_CashTerminalDM.h"

T_CashTerminalDM::T_CashTerminalDM(QObject *parent) : QObject(parent) {}

T_CashTerminalDM::~T_CashTerminalDM() = default;

void T_CashTerminalDM::GetDeviceInfo(QString &deviceName, QString &model, QString &serialNumber)
{
    // The three texts keep what the caller put in them.
    Q_UNUSED(deviceName);
    Q_UNUSED(model);
    Q_UNUSED(serialNumber);
}

bool T_CashTerminalDM::StartPayment(double amount)
{
    Q_UNUSED(amount);
    return false;
}

bool T_CashTerminalDM::CancelPayment()
{
    return false;
}

bool T_CashTerminalDM::OpenTerminal()
{
    return false;
}

bool T_CashTerminalDM::CloseTerminal()
{
    // Nothing was opened here, so closing counts as done.
    return true;
}

bool T_CashTerminalDM::Connect(T_PointOfSalesDM *driver, const QString &params)
{
    Driver = driver;
    Params = params;
    return OpenTerminal();
}
