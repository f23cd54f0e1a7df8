#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Base of the barcode scanner drivers; each scanned code goes to OnScannerCode.
class T_ScanerDM : public QObject
{
    Q_OBJECT
public:
    explicit T_ScanerDM(QObject *parent = nullptr);
    ~T_ScanerDM() override;

    virtual bool OpenScanner();
    virtual bool CloseScanner();

    // Stores the target and the 8-byte descriptor and opens the scanner.
    bool Connect(QObject *target, const QByteArray &params);
    bool Disconnect();

    QString InputBuffer; // characters of the code being received
    QString LastFrame;   // the last raw frame, terminator included
    QString LastCode;
    QPointer<QObject> Target; // the POS driver or the window that opened the scanner
    QByteArray Params;
    QByteArray DefaultParams; // the driver's default descriptor
    std::function<void(const QString &code)> OnScannerCode;
};
