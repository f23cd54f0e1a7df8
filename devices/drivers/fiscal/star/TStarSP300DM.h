#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// How the Star SP300 link works.
//
// TStarSP300DM (code 106) sends E5 F1 FE, the command bytes and their XOR and sum; the answer is every byte
// read until a window of 4 ticks passes without one (40 windows on the first attempt, 7 on the second), read
// with PosSerialPort::WaitForInput so that no other event is processed meanwhile. A leading ACK or NAK
// carries the printer's error code, whose text ("Υπάρχει ανοικτή απόδειξη [35]") goes to LastError. Amounts
// are cents as 32-bit little-endian integers rounded to even; descriptions and printed lines are capitals
// with accents in DOS Greek. A close in cash pays the amount due only from an answer long enough to hold it.
// Tests: star/tests/ against TStarDevice (testsupport/devices/stardevice.h), which answers from a thread of
// its own.

// The driver of the Star SP300 fiscal printer: a command is the prefix
// E5 F1 FE, the command bytes and two check bytes (their XOR and their sum);
// the answer is every byte received until the line falls silent, led by ACK or
// NAK and the printer's error code. The port is polled without processing any
// other event while a command waits.
class TStarSP300DM final : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
public:
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 NAK = 0x15;

    explicit TStarSP300DM(QObject *parent = nullptr);

    // The two check bytes of the command bytes: their XOR, then their sum modulo 256.
    static QByteArray FrameCheck(const QByteArray &command);
    // value x 100 rounded to the nearest integer (ties to even), 32-bit little-endian.
    static QByteArray AmountBytes(double value);
    // The printer's text of an error code followed by " [code]".
    static QString ErrorText(int code);

    // Sends the command; true when an answer arrived (AnswerData and the
    // error state are then set: callers test LastError).
    bool ExecuteCommand(const QByteArray &command);

    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool SetClerk(qint32 clerk) override;
    // Sends the byte kept from the identification answer ("E").
    bool SendStatusByte() override;
    // The first three comment lines as a non-fiscal text ("8").
    bool SendCommentLines() override;
    bool ProgramHeader() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool Subtotal(double amount) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool DisplayText(int line, const QString &text) override;

    // The payment code of a kind: the kind itself, or with the mapping flag
    // kind 2 -> 3, 3 -> 8, 4 and 5 -> 0x0A, 6 -> 0x09, any other 0.
    static quint8 PaymentCode(qint32 kind, bool mapped);

    QByteArray AnswerData;   // the last answer without its status bytes
    qint32 PrinterError = 0; // the printer's error code of the last answer
    quint8 IdentificationByte = 0;
    qint32 DayNumber = 0;    // the 16-bit number of the day information
    QDate CurrentDay;        // the printer's current day from the day information
    // Bytes written to and read from the port (the tests' line clock).
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

private:
    bool transmit(const QByteArray &frame);
    void readAnswerStatus();
    bool commandOk(const QByteArray &command);
    bool readDayInfo();
    QByteArray lineText(const QString &text) const;
};
