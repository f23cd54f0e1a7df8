#pragma once

#include <QObject>
#include <QString>

class T_PointOfSalesDM;

// Base of the cash-payment machine drivers.
class T_CashTerminalDM : public QObject
{
    Q_OBJECT
public:
    explicit T_CashTerminalDM(QObject *parent = nullptr);
    ~T_CashTerminalDM() override;

    virtual void GetDeviceInfo(QString &deviceName, QString &model, QString &serialNumber);
    virtual bool StartPayment(double amount);
    virtual bool CancelPayment();
    // Whether the last StartPayment that answered false did so for certain:
    // false when the machine was asked to take the amount and its answer never
    // came, so that it may have taken the cash.
    virtual bool PaymentOutcomeKnown() const { return true; }
    virtual bool OpenTerminal();
    virtual bool CloseTerminal();

    // Stores the driver and the settings text and opens the machine.
    bool Connect(T_PointOfSalesDM *driver, const QString &params);

    QString Params;
    T_PointOfSalesDM *Driver = nullptr;
};
