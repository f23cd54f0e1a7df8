#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/serial/PosSerialPort.h"

#include <QByteArray>
#include <QString>

#include <memory>

// How the PlatoPos and Micro POS drivers work.
//
// These drivers own their port (PosSerialPort, opened by OpenOwnPort from the first five settings bytes: COM
// index, baud index, parity, data bits, stop bits) instead of the serial base. Their default settings are
// those five bytes alone, and a configuration of five bytes or fewer does not open the port: the station
// set-up supplies the full settings. Their waits run on TickClock().
//
// - PlatoPos 210 (PlatoPos210DM.h, code 109) and FP950G (TPlatoPos950DM, code 101): escape-sequence commands
//   (ESC B0, a letter, fields split by ESC B1 / ESC B2, ESC B3), each after a status query (ESC "+" TAB, a
//   6-byte reply ESC "r", length, status bits, code); the first byte back acknowledges, a lone NAK refuses
//   and the status then gives the error. Replies are ESC "r" with a 16-bit length; 2 s after the last byte
//   (or the command) is a time-out (-2). The driver keeps SalesTotal and PaymentsTotal, so CloseReceiptCash
//   pays the rest as "ΜΕΤΡΗΤΑ". Greek goes as code page 737 letters without accents (the driver's own
//   67-letter table). ReadState (ESC "+" LF) fails on a receipt number that is not a number instead of
//   raising a conversion error. TPlatoPos950DisplayDM sends the customer display's lines to the printer's
//   display ("G").
//
// - Micro POS (MicroPosDM.h, code 115): the register's keys as lines "KX..." CR, each answered by EOT CR, an
//   error as "DE" and its number; after an error but a time-out the clear key "KXCL" follows. The wait limit
//   is 1 s, 5 s while a receipt ends. A sale keys the quantity first: a fraction as the whole part ("KX1. ")
//   and then always two hundredths digits ("KX05* " for 1.05; one digit would be read as 1.5). Amounts and
//   counts round ties-to-even. Greek goes as the register's 24 capital glyphs. The driver reads nothing back
//   (the clock is the computer's) and cannot cancel a receipt.
//
// Their simulators are testsupport/devices/platoposdevice.h and microposdevice.h.

// The link of the PlatoPos printers, shared by the SureOne: one frame written
// and, in reply mode (20), its ESC "r" reply with a 16-bit length awaited, or
// in acknowledgment mode (10) the first bytes back (a NAK refuses). The wait
// ends 0, -1 refused, -2 time-out; -3 when a wait is already in progress.
class TPlatoPosLink
{
public:
    static constexpr quint8 NAK = 0x15;
    static constexpr qint32 WaitReply = 20;
    static constexpr qint32 WaitAck = 10;

    explicit TPlatoPosLink(PosSerialPort &port) : m_port(port) {}

    qint32 SendFrame(qint32 mode, const QByteArray &bytes);
    // The port's data-available event: the bytes into ReceiveBuffer.
    void TakeReceived();

    qint32 WaitMode = 0;
    qint64 LastByteTime = 0;
    QByteArray ReceiveBuffer;
    // Milliseconds after the last byte (reply) or the frame (acknowledgment).
    qint64 WaitLimit = 2000;
    // The PlatoPos reply is complete at exactly its length, the SureOne's at
    // its length or more; the PlatoPos acknowledgment is refused by a lone
    // NAK, the SureOne's by a NAK as first byte.
    bool SureOneRules = false;
    // Each write waits while the device holds DSR low, within WaitLimit.
    bool HoldWhileDsrLow = false;
    // Bytes written to and taken from the port.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

private:
    PosSerialPort &m_port;
};

// The PlatoPos 210 fiscal printer (code 109) and, under its own model name,
// the PlatoPos FP950G (code 101). The driver owns its port. Commands are
// escape sequences: ESC B0, a command letter, fields separated by ESC B1 and
// ESC B2, ESC B3 at the end, acknowledged by any byte but a lone NAK; queries
// are answered with ESC "r" and a 16-bit length. The driver keeps the
// receipt's sales and payments itself to pay the rest in cash.
class TPlatoPos210DM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    static constexpr qint32 WaitReply = TPlatoPosLink::WaitReply;
    static constexpr qint32 WaitAck = TPlatoPosLink::WaitAck;

    explicit TPlatoPos210DM(QObject *parent = nullptr);
    ~TPlatoPos210DM() override;

    // Windows Greek letters to the printer's bytes (accents dropped); other characters unchanged.
    static QByteArray ToDevice(const QString &text);
    // The printer's letter bytes back to the unaccented letters.
    static QString FromDevice(const QByteArray &bytes);
    // "%.2f" of the rounded amount with a '.'.
    static QByteArray FormatAmount(double amount);
    // The printer's VAT code A-E of a VAT letter ("C" for anything else).
    static char VatCode(const QString &vatLetter);
    // ESC B0, the body, ESC B3.
    static QByteArray Command(const QByteArray &body);

    // 0, -1 refused (NAK) or a short status, -2 time-out, -3 a wait in progress.
    qint32 SendFrame(qint32 mode, const QByteArray &bytes) { return Link.SendFrame(mode, bytes); }
    qint32 Query(const QByteArray &bytes) { return SendFrame(WaitReply, bytes); }
    // The status first, then the command; the status again after a NAK.
    qint32 WriteCommand(const QByteArray &body);
    qint32 ReadStatusCode();
    bool ReadState();

    bool OpenDevice() override;
    bool CloseDevice() override;
    bool ReadDateTime() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool ReadFiscalNumber() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool ProgramHeaderBlock() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Subtotal(double amount) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool DisplayText(int line, const QString &text) override;

    std::unique_ptr<PosSerialPort> ComPort;
    TPlatoPosLink Link{*ComPort};
    double SalesTotal = 0;
    double PaymentsTotal = 0;

protected:
    bool printAdjustment(char kind, const TFiscCmdRec &line);
};

// The PlatoPos FP950G: the PlatoPos 210 driver under its own model name.
class TPlatoPos950DM final : public TPlatoPos210DM
{
    Q_OBJECT
public:
    explicit TPlatoPos950DM(QObject *parent = nullptr);
};

// The customer display of the PlatoPos printers: each line written also goes
// to the owning driver's DisplayText.
class TPlatoPos950DisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TPlatoPos950DisplayDM(QObject *parent = nullptr);

    bool WriteLine(int line, QString &text, int mode) override;
};

// Opens a driver's own port from the first five settings bytes (COM index,
// baud index, parity, data bits, stop bits): up to 3 attempts 9 ticks apart;
// when open, the trace goes to traceFile while the driver's port trace is on,
// and DTR and RTS are raised.
bool OpenOwnPort(T_PointOfSalesDM &driver, PosSerialPort &port, const QString &traceFile);
// Dumps the trace of a driver's own port and closes it.
void CloseOwnPort(T_PointOfSalesDM &driver, PosSerialPort &port);
