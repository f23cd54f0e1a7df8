#pragma once

#include "devices/drivers/fiscal/platopos/PlatoPos210DM.h"
#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/serial/PosSerialPort.h"

#include <QByteArray>
#include <QString>

#include <memory>

// How the SureOne driver works.
//
// TIBMSureOneDM (code 102) owns its port like the PlatoPos drivers (OpenOwnPort, the same five default bytes
// that cannot open it) and uses the PlatoPos link TPlatoPosLink (reply complete at its length or more, a NAK
// as first byte refuses) and amount format, with frames of its own: ESC B0, the command, each field followed
// by LF, then B1 (the X and Z reports end with ESC B1). The status is asked only after a NAK (status bits
// give 240-242, else the error query's code). DTR/DSR flow control: DTR is raised at open and each write
// waits while DSR is low, within the wait limit (PosSerialPort::DsrReady; a line without modem signals, such
// as a pty, counts as ready). The wait limit is 2 s, 30 s while a receipt ends. Greek goes as code page 869
// (core/text/codepages.h, id 6). At open it sends the two "G" frames and creates and connects
// TIBMSureOneDisplayDM with settings bytes 21-25. CloseReceiptCash reads the receipt bits of the status: a
// status query that failed answers false with the driver's error (a short reply still counts as nothing to
// close). Its simulator is testsupport/devices/sureonedevice.h; the tests use the PlatoPos folder's fixture.

// The fiscal printer of the IBM SureOne terminal (code 102) on its serial
// port, without the POS library. It owns its port and talks the PlatoPos
// link with its own frames: ESC B0, the command, each field followed by LF,
// then B1; replies ESC "r" with a 16-bit length; the status only after a NAK.
// Greek goes as code page 869. Writes wait while the printer holds DSR low.
// The customer display of the terminal is the SureOne display driver.
class TIBMSureOneDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    static constexpr qint32 WaitReply = TPlatoPosLink::WaitReply;
    static constexpr qint32 WaitAck = TPlatoPosLink::WaitAck;

    explicit TIBMSureOneDM(QObject *parent = nullptr);
    ~TIBMSureOneDM() override;

    // The wait of SendFrame in milliseconds, shared by every SureOne driver;
    // 30,000 while a receipt is ended.
    static qint32 WaitLimit;

    static QByteArray ToDevice(const QString &text);
    static QString FromDevice(const QByteArray &bytes);
    // The command and its fields as a frame.
    static QByteArray Frame(const QByteArray &command, const QList<QByteArray> &fields);
    // A number with '.' or ',' as its separator; 0 when it is none.
    static double ParseAmount(const QString &text);

    // The PlatoPos link's SendFrame with WaitLimit.
    qint32 SendFrame(qint32 mode, const QByteArray &bytes);
    qint32 Query(const QByteArray &bytes) { return SendFrame(WaitReply, bytes); }
    qint32 WriteCommand(const QByteArray &bytes);
    qint32 ReadStatusCode();
    // The reply of a counter query, empty when it failed.
    QByteArray CounterQuery(const QByteArray &selector);

    bool OpenDevice() override;
    bool CloseDevice() override;
    bool IsConnected() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadFirmwareVersion() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool ProgramHeaderBlock() override;
    bool ProgramFooterLines() override;
    bool CutPaper() override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool DisplayText(int line, const QString &text) override;

    std::unique_ptr<PosSerialPort> ComPort;
    TPlatoPosLink Link{*ComPort};
    // Lines printed before the footer; emptied at open.
    QString CommentText;

private:
    // Sets the error of a code from the table; 0 clears it.
    qint32 reportCode(qint32 code);
    bool printAdjustment(char kind, const TFiscCmdRec &line);
    QByteArray vatLetter(const TFiscCmdRec &line) const;
};
