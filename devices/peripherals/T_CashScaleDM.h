#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class T_PointOfSalesDM;

// Base of the checkout scale drivers.
class T_CashScaleDM : public QObject
{
    Q_OBJECT
public:
    explicit T_CashScaleDM(QObject *parent = nullptr);
    ~T_CashScaleDM() override;

    virtual bool OpenScale();
    virtual bool CloseScale();
    // Reads the weight for an item of the given unit price and text; drivers
    // leave a Greek message such as "ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ" when they cannot.
    virtual bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText);

    bool Connect(T_PointOfSalesDM *driver, const QByteArray &params);
    bool Disconnect();

    QByteArray Params;
    T_PointOfSalesDM *Driver = nullptr;
    QByteArray DefaultParams; // the driver's default descriptor
};
