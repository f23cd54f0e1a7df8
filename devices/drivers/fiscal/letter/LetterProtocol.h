#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QString>

// How the letter protocol works.
//
// TLetterProtocolDM on the serial base is the link and everything the family shares (LetterProtocol.cpp: DLE
// STX frames with a sequence byte, doubled DLEs, the XOR check, the split of the receive buffer into codes
// 0-4, the confirmation table of ECR_Response, sequence and repeat rules, the "S" and "E" decoders;
// LetterRegisterFrames.cpp: the device data "T", counters "U", item requests "F", key events "B" with the
// price look-up, weighing and invoice flows, journal records "Y" booked through OnSaleLine, OnCloseReceipt,
// OnPayment/ReportedPayment, OnSubtotalAdjustment and OnSubtotal; LetterDevice.cpp: open, handshake, link
// check, close, device data, drawer, clerk, subtotal, the open-receipt check and the two-step Z of the
// e-journal models). Where the drivers differ is data: TLetterLinkRules (waits in 55 ms ticks on
// TickClock(), sends per command, the long Z wait and whether it holds for repeats, the ACK byte after a
// frame, event processing while waiting, the keyboard-lock flag, the reset after an error, the "U" decoder,
// the packed price width, the price key). TLetterPrinterDM (LetterPrinterDM.h) holds the printer operations;
// TDitron258FiscalDM (138) and TSaremaFiscalEJournalDM (147, 38400 baud, its own PrintZReport, 100-tick
// waits while the Z runs) are its defaults. TSaremaEJournalDM (35) and TSaremaGrilloEJDM (36) are the
// e-journal registers (SaremaEJournalDM.h): no ACK after a frame, an ENQ first when settings byte 12 is 1,
// events processed while waiting, no keyboard reset after errors; the Grillo's differences (Z report, framed
// display text, price key) are its TVariant and rules. RegisterLetterDrivers registers the four codes.
//
// Waits: the printers' link does not process events while it waits (PosSerialPort::WaitForInput, at most
// LetterPollMilliseconds() a pass, ending as soon as bytes arrive); the registers' link does. Register
// frames are answered from inside another command's wait (an "F" request answered while a sale waits for its
// confirmation): the nested command runs on the same link state, and the outer wait judges the answer status
// it left, so a sale whose item request is answered and confirmed by "Y" 03 inside its wait is confirmed and
// booked once. A device frame is noted as dispatched before it is handled, so a repeat of a frame taken in
// by a nested command is not handled twice.
//
// Kept as the protocol has it: a frame followed by a control byte in one reception is taken out of the
// buffer but neither acknowledged nor handled (only the control byte is reported); such a frame is recovered
// only when the device sends it again. Two frames in one reception likewise yield the later. Reports: a step
// the device refuses (BEL or "E") is no longer hidden by the closing return to mode 1: every step and the
// return are still sent, and the report is false with the refused step's error in LastError; a step left
// unconfirmed (a slow print) is not judged. The counters map to CommCounters as in the Micrelec family (NAKs
// 0, CANs 1, errors 2, time-outs 4). The tests talk to TLetterDevice (testsupport/devices/letterdevice.h), a
// device on a pty served from a thread of its own (the printers' waits process no events), scriptable per
// frame (answer, NAK, CAN, BEL, silence, ACK only, an "E" answer, a garbled answer, a repeated answer, a
// delay on the driver's clock), which sends frames of its own one at a time after the host's ACK, under a
// clock that runs only while nothing is on its way (letter/tests/LetterFixture.h). Measured
// (bench/letter_bench.cpp, a 100-line Ditron 258 receipt against the simulated device pacing both
// directions, shared VM at load average 20): the bytes at the line's rate come to 0.93 of the driver's time
// at 9600 baud and 0.86 at 57600, below the 0.9 aimed at, where each exchange's turn through the pty and the
// device's thread weighs against frames of 5 ms.

// The rules in which the drivers of the letter protocol differ: the waits of
// one command (55 ms ticks), whether a command frame ends with an ACK byte,
// whether the waits let the application process its events, and how the
// register's own frames are answered.
struct TLetterLinkRules
{
    qint32 FirstWaitTicks = 45;
    qint32 RepeatWaitTicks = 9;
    // The wait for the control byte while LongWait is set; 0 never longer.
    qint32 LongWaitTicks = 0;
    // The long wait holds for every send (else only for the first).
    bool LongWaitEverySend = false;
    qint32 Sends = 3;
    qint32 AnswerWaitTicks = 45;
    qint32 ProbeWaitTicks = 9;
    bool TrailingAck = true;
    bool PumpMessages = false;
    // "E" answers keep the keyboard-lock flag (five 0x1F bytes before the reset).
    bool KeyboardLock = true;
    // A device error makes the operation clear the register's keyboard.
    bool ResetAfterErrors = true;
    bool DecodeCounters = true;
    // The least number of bytes of a packed price in an item answer.
    int PriceBcdBytes = 4;
    // The price key marks a look-up pending and shows "[ AΞIA ]" on the register.
    bool PriceLookupOnRegister = true;
};

// How long one pass of a wait blocks on the port at most, in milliseconds; a
// wait ends as soon as bytes arrive, so only tests under a clock of their own
// shorten it.
qint32 &LetterPollMilliseconds();

// The letter protocol: a command is a short byte string that starts with its
// letter, sent in a DLE STX frame with a sequence byte and an XOR check, then
// acknowledged by a control byte (ACK, BEL, NAK, CAN) and confirmed by an
// answer frame. Frames the device sends on its own come in the same way and
// are acknowledged and handed to DispatchAnswer. This class keeps the link
// state and the decoders of the status, error, device data, counters, item
// request, key event and journal record frames that every driver of the
// family shares; the drivers add the operations.
class TLetterProtocolDM : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
public:
    static constexpr quint8 DLE = 0x10;
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ENQ = 0x05;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 BEL = 0x07;
    static constexpr quint8 NAK = 0x15;
    static constexpr quint8 CAN = 0x18;
    static constexpr quint8 RS = 0x1E;
    static constexpr quint8 UnlockByte = 0x1F;

    explicit TLetterProtocolDM(QObject *parent = nullptr);
    ~TLetterProtocolDM() override;

    // Frames.
    // Every DLE of the bytes doubled.
    static QByteArray EscapeFrame(const QByteArray &bytes);
    // Doubled DLEs between the STX and the closing DLE ETX made single.
    static QByteArray UnescapeFrame(const QByteArray &frame);
    // XOR of a frame from its third byte through the ETX, each DLE that
    // escapes the next byte left out: the XOR of the unescaped bytes.
    static quint8 FrameCheck(const QByteArray &frame);
    static bool IsFrameValid(const QByteArray &frame);
    // DLE STX, the sequence byte, three zero bytes, the command (escaped from
    // the sequence byte on), DLE ETX, the check and, when asked, ACK.
    static QByteArray BuildFrame(quint8 sequence, const QByteArray &command, bool trailingAck);
    // The 0-based index of the ETX that ends the frame starting at start (its
    // DLE STX); -1 when it has not come yet.
    static qsizetype FindFrameEnd(const QByteArray &buffer, qsizetype start);

    // Numbers.
    // Typed as keys: digits 1-9 as bytes 1-9, 0 as 0x0A, the decimal mark as 0x0D.
    static QByteArray AmountKeys(double value);
    static QByteArray IntegerKeys(qint64 value);
    // A number text typed as keys in the same way; other characters are left out.
    static QByteArray TypedKeys(const QString &text);
    // The amount in cents as packed BCD, most significant first, 0x00 bytes in
    // front up to minBytes.
    static QByteArray PriceToBcd(double value, int minBytes = 4);
    // Each byte as two upper-case hexadecimal digits.
    static QString BytesToHex(const QByteArray &bytes);
    // The text read as a decimal integer, a decimal number or a hexadecimal
    // number; 0 when it does not convert (a packed field that is not BCD).
    static qint64 HexToInt(const QString &text);
    static double HexToFloat(const QString &text);
    static qint64 HexToIntHex(const QString &text);

    // The link.
    // Sends one command and waits for the control byte and the answer that
    // confirms it; true when accepted (and confirmed where the command needs
    // it) or when the device flagged an error during the transfer.
    bool SendCommand(const QByteArray &command);
    bool SendOK(const QByteArray &frame);
    bool ECR_Response(quint8 letter, quint8 lastKey);
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;
    virtual void DispatchAnswer(const QByteArray &frame);
    bool ResetKeyboard();
    void ResetAfterError();
    bool RecreatePort() override;

    // The decoders of the device's frames.
    void DecodeStatus(const QByteArray &frame);
    void DecodeError(const QByteArray &frame);
    void DecodeDeviceData(const QByteArray &frame);
    void DecodeCounters(const QByteArray &frame);
    void AnswerItemRequest(const QByteArray &frame);
    void HandleKeyEvent(const QByteArray &frame);
    void HandleJournalRecord(const QByteArray &frame);

    // The operations every driver of the family runs alike.
    bool OpenDevice() override;
    bool StartDevice() override;
    bool IsConnected() override;
    bool CloseDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadFirmwareVersion() override;
    bool OpenDrawer() override;
    bool SetClerk(qint32 clerk) override;
    bool Subtotal(double amount) override;

    // Text on line 1 of the register's display ("A" 0x13 ... "8"), cut to 12
    // characters; the value flag selects the amount attribute.
    bool ShowOnDisplay(int line, const QString &text, bool valueFlag);
    // Keeps the text and sends the header-upload request; the register then
    // asks for the text with an "F" request.
    bool UploadHeaderLine(const QString &text);
    // "S" then "T": true when both were accepted without an error.
    bool ReadStatusAndData();

    // Text for the device: bytes in its code page.
    QByteArray DeviceBytes(const QString &text) const;
    // The text as the device will print it (its code page read back as program text).
    QString DeviceText(const QString &text) const;

    qint32 &NakCount() { return CommCounters[0]; }
    qint32 &CancelCount() { return CommCounters[1]; }
    qint32 &ErrorCount() { return CommCounters[2]; }
    qint32 &TimeoutCount() { return CommCounters[4]; }

    TLetterLinkRules Rules;
    // Link state.
    quint8 SequenceValue = 0;
    qint16 LastDispatchedSequence = -1;
    QByteArray AnswerStatus;
    quint8 ParseBusy = 0;
    quint8 KeyboardLocked = 0;
    quint8 StatusAckMode = 0;
    quint8 StatusAckProbeDone = 0;
    quint8 HeaderUpload = 0;
    QString HeaderUploadText;
    quint8 TillByte = 0; // byte 12 of the last status answer
    // Send a single ENQ (answered by ACK) before every command.
    quint8 EnqFirst = 0;
    // The longer wait of a Z report.
    quint8 LongWait = 0;
    int CodePage = 5;
    // Driver state of the register's events.
    quint8 ClockRead = 0;
    quint8 PriceLookupPending = 0;
    quint8 WeightPending = 0;
    QString PendingCode;
    quint8 InvoiceFlag = 0;
    double ReceiptStartAmount = 0;
    // Bytes written to and taken from the port.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

protected:
    // The byte of the configuration string counted from 1; 0 past its end.
    quint8 settingsByte(int n) const;
    bool writeBytes(const QByteArray &bytes);
    void readAvailable();
    // One pass of a wait: events when the rules say so, then at most
    // LetterPollMilliseconds() for bytes at the port.
    void waitForInput();
    void installReceiveHandler();
    // A key command ("A" and the keys); true when accepted without an error.
    // A device error clears the keyboard first when the rules say so.
    bool keys(const QByteArray &keyBytes);
    // A report step: sent; refused is set when the device accepted the frame
    // but flagged an error (BEL or "E").
    bool reportStep(const QByteArray &keyBytes, bool &refused);
    // The mode-1 step that ends every report: true when it was accepted
    // without an error and no step before was refused (whose error then
    // stays in LastError).
    bool backToRegistration(bool refused);
    // The Z report of the e-journal models: report 1 in mode 3 under the long
    // wait, a pause of 2,500 ms, the key "1" confirmed in mode 3, then mode 1.
    bool twoStepZReport();
    int currencyDecimals() const;
    // The result of opening a receipt after the device state was read: false
    // with "Υπάρχει ανοικτή απόδειξη" shown when one is open already.
    bool refuseOpenReceipt(bool stateRead);
    void raiseCommEvent(const QString &text);
    // The register's sub-flows.
    void typeCode(const QString &code);
    void raisePayment(qint32 kind, const QString &name, double amount);
    void startPriceLookup();
    void priceLookup(const QString &code);
    void weighing(const QString &code);
    void weightEntry();
    void invoiceStart();

private:
    bool isConfirmed(quint8 letter, quint8 lastKey) const;
};
