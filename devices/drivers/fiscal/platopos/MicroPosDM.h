#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/serial/PosSerialPort.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The Micro POS cash register as a fiscal printer (code 115), operated as if
// its keyboard were pressed: each command is a line "KX" with key codes and
// CR; the register answers with lines ending in EOT CR, a failure as a line
// "DE" with the error number. The driver owns its port and reads nothing back.
class TMicroPosDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    static constexpr char EOT = 0x04;
    static constexpr char CR = 0x0D;

    explicit TMicroPosDM(QObject *parent = nullptr);
    ~TMicroPosDM() override;

    // The wait for an answer in milliseconds, shared by every Micro POS driver;
    // 5,000 while a receipt is ended.
    static qint32 WaitLimit;

    // Every Greek letter as one of the register's 24 capital glyphs.
    static QByteArray ToDevice(const QString &text);
    // The register's whole number of an amount or count: rounded, ties to even.
    static qint64 KeyNumber(double value);

    // Writes the line and waits for the register's EOT CR: 0, its error
    // number, or -2 when none came within WaitLimit.
    qint32 SendKeys(const QByteArray &line);
    // SendKeys with the error set from the result; the clear key after a
    // register error.
    qint32 Execute(const QByteArray &line);
    // The quantity lines of a sale; nothing for a quantity of 1.
    bool SendQuantity(double quantity);

    bool OpenDevice() override;
    bool CloseDevice() override;
    bool StartDevice() override;
    bool ReadDateTime() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool Subtotal(double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;

    std::unique_ptr<PosSerialPort> ComPort;
    quint8 Waiting = 0;
    qint32 Result = 0;
    QByteArray ReceiveBuffer;
    qint32 LastErrorNumber = 0;
    // Bytes written to and taken from the port.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

private:
    // The port's data-available event.
    void takeReceived();
    bool executeAll(std::initializer_list<QByteArray> lines);
};
