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
    virtual bool OpenTerminal();
    virtual bool CloseTerminal();

    // Stores the driver and the settings text and opens the machine.
    bool Connect(T_PointOfSalesDM *driver, const QString &params);

    QString Params;
    T_PointOfSalesDM *Driver = nullptr;
};
