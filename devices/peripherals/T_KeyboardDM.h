#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

// Base of the POS keyboard drivers, which deliver the key codes they read to
// the Target object as key presses.
class T_KeyboardDM : public QObject
{
    Q_OBJECT
public:
    explicit T_KeyboardDM(QObject *parent = nullptr);
    ~T_KeyboardDM() override;

    virtual bool OpenKeyboard();
    virtual bool CloseKeyboard();

    // Stores the target and descriptor, opens the keyboard and resets KeyCount.
    bool Connect(QObject *target, const QByteArray &params);
    bool Disconnect();

    QByteArray Params;
    QPointer<QObject> Target; // the POS driver or the window that receives the keys
    QByteArray DefaultParams; // the driver's default descriptor
    qint32 KeyCount = 0;
};
