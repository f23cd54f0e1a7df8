/*
 * Stores the settings and driver, then opens the scale through the virtual call a driver
 * overrides.
 */
#include "T_CashScaleDM.h"

T_CashScaleDM::T_CashScaleDM(QObject *parent) : QObject(parent) {}

T_CashScaleDM::~T_CashScaleDM() = default;

bool T_CashScaleDM::OpenScale()
{
    return false;
}

bool T_CashScaleDM::CloseScale()
{
    return false;
}

bool T_CashScaleDM::ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText)
{
    // Weight and message keep the caller's values, so the false answer is the one sign of no
    // reading.
    Q_UNUSED(weight);
    Q_UNUSED(message);
    Q_UNUSED(unitPrice);
    Q_UNUSED(itemText);
    return false;
}

bool T_CashScaleDM::Connect(T_PointOfSalesDM *driver, const QByteArray &params)
{
    Params = params;
    Driver = driver;
    return OpenScale();
}

bool T_CashScaleDM::Disconnect()
{
    CloseScale();
    return true;
}
