#pragma once

#include "IbmPosDevices.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// The fiscal printer of the IBM POS system: one operation per command of its
// binary language, one command at a time, each written after a status check
// and awaited until the library reports its completion. Results: 0 success,
// -1 a parameter out of range or a status reply of the wrong length, -2 busy
// or no completion within 30,000 ms, -315 not enabled, 206 and 13335 from the
// status bits, 13332-13526 the library's error notifications.
class TPosFiscalPrinter : public TPosDevice
{
public:
    static constexpr qint32 StatusRecordSize = 189;
    static constexpr qint64 CommandTimeoutMs = 30000;
    using TStatusRecord = std::array<quint8, StatusRecordSize>;

    TPosFiscalPrinter(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);

    void SetNames() override;
    void HandleMessage(quint32 message, quint32 wParam, qint32 lParam) override;
    // The guarded write: status check, 0xF9 0x00 and its completion, the
    // command and its completion; a failed command resets the printer.
    qint32 Write(const QByteArray &bytes) override;
    qint32 Enable() override;

    virtual qint32 GetAttribute(qint32 key);
    virtual qint32 PrintItemAdjustment(const QString &text, qint64 amount, qint32 options, qint32 kind, qint32 vat);
    virtual qint32 PrintSubtotalAdjustment(const QString &text, qint64 amount, qint32 options, qint32 kind);
    virtual qint32 WaitResult();
    virtual qint32 Reset();
    virtual qint32 Control4908();
    virtual qint32 ReadAttribute148();
    virtual qint32 GetStatusBits();
    virtual qint32 ReadAttribute185();
    virtual qint32 ReadAttribute141();
    virtual qint32 ReadStatusRecord(TStatusRecord &record);
    virtual qint32 PrintZReport(qint32 clerk, qint32 till);
    virtual qint32 PrintXReport(qint32 clerk, qint32 till);
    virtual qint32 SetVatRates(double r1, double r2, double r3, double r4, double r5);
    virtual qint32 SetHeaderLine(qint32 line, const QString &text, qint32 options);
    virtual qint32 OpenReceipt(qint32 clerk, qint32 till);
    virtual qint32 PrintItem(const QString &text, qint64 amount, qint32 options, qint32 vat);
    virtual qint32 PrintRefund(const QString &text, qint64 amount, qint32 options, qint32 vat);
    virtual qint32 PrintVoid(const QString &text, qint64 amount, qint32 options, qint32 vat);
    virtual qint32 PrintItemDiscount(const QString &text, qint64 amount, qint32 options, qint32 vat);
    virtual qint32 PrintItemAdjustment6(const QString &text, qint64 amount, qint32 options, qint32 vat);
    virtual qint32 PrintTotal(qint32 options);
    virtual qint32 PrintSubtotalDiscount(const QString &text, qint64 amount, qint32 options);
    virtual qint32 PrintSubtotalAdjustment1(const QString &text, qint64 amount, qint32 options);
    virtual qint32 PrintPayment(const QString &text, qint64 amount, qint32 options);
    virtual qint32 CloseReceipt();
    virtual qint32 CancelReceipt();
    virtual qint32 OpenDrawer();
    virtual qint32 CutPaper();
    virtual qint32 Feed(qint32 a, qint32 b);
    virtual qint32 SendCommandEd();
    virtual qint32 SendCommandEf();
    virtual qint32 PrintWideLine(const QString &text, qint32 options);
    virtual qint32 PrintTextLine(const QString &text, qint32 options);
    qint32 PrintLine38(const QString &text, qint32 options);

    // -315, or the status bits' verdict before the command (0 ready).
    qint32 CheckReady(const QByteArray &command);

    // The error notification's code as a result code.
    static qint32 MapErrorCode(qint32 code);
    // The attribute byte of the options: 8 for bit 0, 32 for bit 1; with
    // `wide`, 24 for bit 3 when bit 0 is clear.
    static quint8 AttributeByte(qint32 options, bool wide = false);
    // The attribute byte of the wide line command 0xEB.
    static quint8 WideLineAttribute(qint32 options);
    // Decimal digits, zero-filled on the left to the width.
    static QByteArray NumberField(qint64 value, int width);
    // The text cut to the width, converted, blank-padded to the width.
    QByteArray TextField(const QString &text, int width) const;
    // The record built from a status reply of `replyLength` bytes.
    static TStatusRecord BuildStatusRecord(const QByteArray &reply);

    static qint32 RecordInt32(const TStatusRecord &record, int offset);
    static quint16 RecordUInt16(const TStatusRecord &record, int offset);

    qint32 ResultCode = 0;
    qint32 ReplyLength = 0;
    std::array<char, 256> Reply{};
    std::function<void(quint8 handle, qint32 status, qint32 lParam)> OnStatusChange;
    quint8 Busy = 0;

protected:
    // The reply length the status request must have.
    virtual qint32 StatusReplyLength() const { return 188; }
    // A sale-style command (0xD2 or 0xD3) with its split first line.
    virtual qint32 itemCommand(quint8 command, quint8 attribute, const QString &text, qint64 amount, qint32 vat);
};

// The SureMark 4610 variant: 29-character description lines, a drawer
// command of its own and a 189-byte status reply.
class TPos4610GB5FiscalPrinter : public TPosFiscalPrinter
{
public:
    TPos4610GB5FiscalPrinter(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);

    // Record bytes 172-174 are mapped back from code page 869.
    qint32 ReadStatusRecord(TStatusRecord &record) override;
    qint32 OpenDrawer() override;
    qint32 SendCommandEf() override;
    qint32 PrintWideLine(const QString &text, qint32 options) override;

protected:
    qint32 StatusReplyLength() const override { return 189; }
    qint32 itemCommand(quint8 command, quint8 attribute, const QString &text, qint64 amount, qint32 vat) override;
};
