#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

// How the serial printers and registers of this folder work.
//
// Six links, each in the driver that speaks it, on TSerialFiscalDM (SerialFiscalDM.h): the serial base with
// the bytes counted both ways (the test clock runs only while both counts agree), the communication events
// and counters (OnTrace 99 with "NACK", "CANCEL", "TimeOut", "SKIP"; CommCounters 0, 1 and 4), the exchange
// scope (the serial base's TExchangeScope over CommandBusy, the port's data-available handler off), the pass
// loop of a receive-buffer parse and the error text "<text> [<hex code>]". Every wait counts 55 ms ticks on
// TickClock(). RegisterSerialFiscalDrivers registers every code from the composition root.
//
// - SAM4S (SamsungFiscalDM.h): ENQ, then the frame (STX, text, two check digits from the byte sum wrapped at
//   256, modulo 100, ETX), each acknowledged; a fiscal printer or batch register then answers one frame
//   whose first field is its error code. SamsungModels() is the one table of the eight models (codes 26, 27,
//   127, 128, 135, 137, 145, 155): mode, separator (1C or 0F), widths, the fiscal-number prefix ("ΓΩ", "ΧΩ"
//   for the ER-5240), the answer wait of the X and Z reports (540 ticks on the ER-5240), a forced protocol
//   level (ER-380, ER-380 2011, ER-230 EJ), capital 12-character descriptions and a short header (ER-380
//   2011), and sequence errors tolerated in reports (ER-230 EJ). A command acknowledged whose answer never
//   came (code 99, "Δεν επικοινωνεί [63]") counts as done; the read operations then leave what they fill
//   (VAT table, header, footer and comment lines, numbers, firmware) as it was rather than empty it. The
//   firmware version is compared with "2.2" as text, as the makers do: "10.1" is below it.
// - FASY FPU (FasyFPUDM.h, code 134): frames of EOT, length + 40, the sequence byte of the last answer, a
//   blank, the text, STX, the XOR check + 40 and ETX; every command goes in a cycle DC1, "0;", command, DC1,
//   "0;", and the status words of the last status answer ("A01", read as hexadecimal bit sets) give the
//   errors 1001-1010. A SYN keeps the wait going, a CAN ends the command after "4*". Item lines always use
//   ',' as the decimal separator; a '$' in a description, payment name or text line becomes a blank, since
//   '$' ends the field on the printer. TFasyDisplayDM, the printer's own 20-character display, takes the
//   first display place when the port opens; it shows nothing on the printer.
// - Epson FP81/FP90/FPH6000 (EpsonFP81DM.h, code 143): STX, a two-digit sequence (99 is followed by 00),
//   "E", the four-digit command with the operator and fixed-width fields, check digits (byte sum modulo
//   100), ETX; the printer answers one frame read by character positions, "ERR" and two digits for an error.
//   The printer gets no ACK or NAK: an answer with a wrong check is dropped and the attempt runs into its
//   time-out. A sale line the printer refuses opens the receipt ("1085") and goes again; after a link
//   failure (98) it is not sent again, since the printer may have printed it. After a Z (or error 34) the
//   journal ("3105") is read whole first and then handed to the holder line by line (EJournalRestart set
//   before the first line, OnEJournalLine, then OnEJournalStore with the last line and the Z number); a
//   journal read that breaks off hands over nothing and fails the report. TZReportForm shows while it runs.
//   The signatures of past Z reports come from "3020" (ReadZRecordRange).
//
// - Data Process DSA4000 (DataProcessDSA4000DM.h, code 6, on-line): the register leads; every request (STX,
//   sequence, header character, class "1", a three-digit code, data at fixed positions, check digits of the
//   byte sum modulo 100, ETX) is acknowledged, a repeated sequence number is handled once, a bad check is
//   not acknowledged. Item requests get "1001" with the item (the name in the register's letters, Latin
//   capitals as small letters, the first "TOTAL" as the Greek letters) or "1002"; the answer goes up to 5
//   times until the register acknowledges it. Sale lines, adjustments, payments and closures go to
//   OnSaleLine, OnSubtotalAdjustment, OnPayment with ReportedPayment and OnCloseReceipt, the register's Z to
//   OnCancelReceipt and its key event to OnSubtotal. A parse ends on the ACK of an answer, so that a request
//   right behind it stays in the buffer for the next parse instead of hiding the ACK (the answer would
//   otherwise go again).
//
// - iPalm (IPalmFiscalDM.h, code 158): binary frames (16-byte header with big-endian numbers and a header
//   sum, data, CRC-16/XMODEM of our own DataCrc); the answer is polled with PosSerialPort::WaitForInput,
//   which lets no other event through, at most 3 x 18 ticks. An error reply 80 0D with a text fails the
//   command with that text and " [  0 00H]". As the printer's makers have it, StartDevice sends the Z
//   command E0 1F and counts as done whatever happened, a sale sends one fixed 67-byte block, and the other
//   lines, payments and the close send nothing and answer true. Its tests put each answer on the line before
//   the command goes (ipalmdevice.h), since the driver's wait lets no simulator run.
//
// - Sharp ER-455 (SharpER455DM.h, code 13, batch, 9600 baud, 7 data bits, odd parity): programs and reads
//   one PLU or department at a time; no receipts or reports. The host opens with EOT EOT EOT, the terminal
//   number (settings byte 10, counted from 0; StartDevice fails on 0 and every operation then answers -2
//   without touching the port) in six digits and ENQ; records go as text in frames of STX, a sequence digit
//   (0-9, from 0 in every exchange), the text, the check (256 minus the byte sum, as two hexadecimal
//   capitals) and CR: "/10-00/", the table's 120-character header, then data blocks; a read sends its
//   request, and after the register's ENQ takes its header and data frames. Exchange is a state machine on
//   the serial base's receive path: ParseReceiveBuffer classifies the register's bytes (ACK 4, NAK 5, EOT 3,
//   ENQ 7, a good frame 6 and appended to Answer, a bad check or a frame broken off by a new STX 2) and
//   HandleReceiveCode takes the step, while Exchange processes events and hands newly received bytes to the
//   receive path at once. Three refusals or three bad frames end it with EOT and -1. Every step, not only
//   the register's first answer, has 2,000 ms on TickClock(); past that the exchange ends with -2 (counted
//   as a time-out) instead of waiting for ever. A record with a field outside its digits (PLU 0-999999,
//   department 1-99, VAT category or status 0-99, price up to 99,999,999 cents) is refused with -1 before
//   the line, and a read answer whose numbers are not digits fails and leaves the record as it was. Greek
//   letters go as the register's own codes (capitals A1-B8, small C1-D8, final sigma and accented letters as
//   code page 1253 bytes). Department figures read back: amount and quantity in Figures1 (Amount1,
//   Quantity), the second pair in Figures2; the status written is 10 x DepRec.Code1 + Code2.
//   TSharpER455Device (sharpdevice.h) keeps PLU and department tables and can refuse, garble, keep silent
//   from a given transmission on, or hold each answer for a while of the test's clock. Measured
//   (bench/sharp_bench.cpp, 100 PLU writes of 217 bytes each against the register pacing both directions at
//   9600 baud; shared 8-core VM, two runs at load average 2-10): ratio 0.997 of the bytes' time at the
//   line's rate (0.92 while received bytes waited for the receive path's 1 ms timer).
//
// The tests talk to one pty simulator per protocol (testsupport/devices/samsungdevice.h, fasydevice.h,
// epsondevice.h, dsa4000device.h, ipalmdevice.h, sharpdevice.h), each scriptable to stay silent, refuse,
// garble or answer an error, over TPacedPty (a pty on TPacedLine), which can pace both directions at the
// line's rate for the benchmarks.

// One device error code and its text.
struct TSerialErrorText
{
    qint32 Code;
    const char16_t *Text;
};

// What the serial fiscal drivers of this folder share around their own links:
// the port's bytes counted both ways, the communication events with their
// counters and the configuration bytes. An exchange runs under the serial
// base's TExchangeScope over CommandBusy, with the port's handler taken off.
class TSerialFiscalDM : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
public:
    explicit TSerialFiscalDM(QObject *parent = nullptr);
    ~TSerialFiscalDM() override;

    bool OpenDevice() override;

    // Protocol counters by meaning (CommCounters 0, 1 and 4).
    qint32 &NakCount() { return CommCounters[0]; }
    qint32 &CancelCount() { return CommCounters[1]; }
    qint32 &TimeoutCount() { return CommCounters[4]; }

    quint8 CommandBusy = 0;
    // Bytes written to and taken from the port.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

protected:
    bool writeBytes(const QByteArray &bytes);
    void writeControl(quint8 byte, const QString &traceText);
    // Moves every byte waiting at the port into ReceiveBuffer.
    void readAvailable();
    // OnTrace with 99 and the text.
    void commEvent(const QString &text);
    // A frame with a bad check: NAK sent, the event and its counter.
    void refuseFrame(quint8 nak);
    // A NAK from the device: the event and its counter.
    void countNak();
    // A time-out of one attempt: the trace line, the event and its counter.
    void traceTimeout(const QString &caption);
    // The byte of the configuration string counted from 1; 0 past its end.
    quint8 settingsByte(int n) const;
    // Sets the error, fires OnErrorShown.
    void raiseError(qint32 code, const QString &text);
    // The passes of a receive-buffer parse: pass takes one frame or control
    // byte off the buffer and answers its state (0 nothing, 1 an incomplete
    // frame, 2 a bad check, 3 a good frame, 4 a control byte). The result is
    // the state of the last pass, except that an earlier 2 or 3 stays over a
    // later 0 or 1; the passes go on while they find frames, and end on 4.
    static quint32 parsePasses(const std::function<quint32()> &pass);
    // When the bytes before position end of ReceiveBuffer hold a control byte,
    // LastControlChar becomes the last of them, they are deleted and the
    // answer is true.
    bool takeLeadingControl(qsizetype end, const std::function<bool(quint8)> &isControl);
    // One pass over frames that run from STX (02) to the first ETX (03) after
    // it: the control bytes before the STX give 4; a frame is taken out of the
    // buffer with what stands before it into frame (STX and ETX kept when
    // withEnds) and gives 3 when good holds for it, else 2; no STX gives 0, no
    // ETX yet 1.
    quint32 takeStxFrame(const std::function<bool(quint8)> &isControl, bool withEnds, QByteArray &frame,
                         const std::function<bool(const QByteArray &)> &good);
    // The trace line of a parse: the frame for 2 and 3, the control byte for 4.
    void traceParse(quint32 result, const QByteArray &frame);
    // The text of a code in the table (fallback when it has none), then " [",
    // the code in upper-case hexadecimal of two digits at least, and "]".
    static QString errorText(std::span<const TSerialErrorText> table, qint32 code, const QString &fallback);
    // After an exchange: the error text of LastError.Code (empty for 0); every
    // code but 0 and 99 (an answer that never came) sets the flag, and
    // OnErrorShown is fired for any code but 0.
    void reportErrorCode(std::span<const TSerialErrorText> table, const QString &fallback);
    // 16 configuration bytes: all 0 but the baud index, 8 data bits and one stop bit.
    static QByteArray serialDefaults(quint8 baudIndex);
};
