/*
 * Declares the drawer interface: drivers override the three virtual calls, while Connect and
 * Disconnect are fixed and call them.
 */
#pragma once

#include <QByteArray>
#include <QObject>

class T_PointOfSalesDM;

// Base of the cash drawer drivers.
class T_CashDrawerDM : public QObject
{
    Q_OBJECT
public:
    explicit T_CashDrawerDM(QObject *parent = nullptr);
    ~T_CashDrawerDM() override;

    virtual bool OpenPort();
    virtual bool ClosePort();
    virtual bool OpenDrawer();

    bool Connect(T_PointOfSalesDM *driver, const QByteArray &params);
    bool Disconnect();

    // Set by Connect and not owned.
    T_PointOfSalesDM *Driver = nullptr;
    QByteArray Params;
    QByteArray DefaultParams; // the driver's default descriptor
};
