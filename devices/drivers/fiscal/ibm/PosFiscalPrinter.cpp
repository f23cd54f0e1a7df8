/*
 * Turns receipt operations into binary commands for a POS printer and waits for them to finish.
 * The print methods put together command bytes and fixed-width number and text fields and pass
 * them to Write, which holds the Busy flag while it checks, sends and waits. WaitResult runs Qt
 * events until HandleMessage changes ResultCode; a reply lands in Reply and ReplyLength by the
 * same route. ReadStatusRecord rearranges such a reply into a fixed layout, from which PrintTotal
 * takes its amount. The SureMark class keeps this path but replaces field order, line widths and
 * reply length.
 */
#include "PosFiscalPrinter.h"

#include "core/text/codepages.h"
#include "core/text/ticktimer.h"

#include <QCoreApplication>

#include <cmath>

namespace posfiscalprinter {

// Appending the bytes singly keeps a 0x00, at which a C string would end.
QByteArray command2(quint8 a, quint8 b)
{
    QByteArray bytes;
    bytes += char(a);
    bytes += char(b);
    return bytes;
}

QByteArray blanks(int count)
{
    return QByteArray(count, ' ');
}

} // namespace posfiscalprinter

using posfiscalprinter::blanks;
using posfiscalprinter::command2;

TPosFiscalPrinter::TPosFiscalPrinter(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype,
                                     qint32 window)
    : TPosDevice(position, port, deviceNumber, subtype, window)
{
    // A virtual call in a constructor runs this class's SetNames, even if a derived class
    // overrides it.
    SetNames();
}

void TPosFiscalPrinter::SetNames()
{
    OpenName = QStringLiteral("MyFiscalPr");
    ClassName = QStringLiteral("PosPrinter");
}

// The code is matched whole, not bit by bit: 3 gives 13514, not a mix of 1 and 2. Zero falls to
// the default, so an error notification leaves a nonzero result and ends the wait in WaitResult.
qint32 TPosFiscalPrinter::MapErrorCode(qint32 code)
{
    switch (code) {
    case 1: return 13335;
    case 2: return 13513;
    case 3: return 13514;
    case 4: return 13333;
    case 5: return 13515;
    case 8:
    case 16: return 13332;
    case 32: return 13516;
    case 64: return 13517;
    case 128: return 13518;
    case 256: return 13519;
    case 512: return 13520;
    case 1024: return 13521;
    case 4096: return 13522;
    case 8192: return 13523;
    case 16384: return 13524;
    case 16385: return 13525;
    case 32768: return 13335;
    default: return 13526;
    }
}

void TPosFiscalPrinter::HandleMessage(quint32 message, quint32 wParam, qint32 lParam)
{
    switch (message) {
    case 0x4205:
        ResultCode = MapErrorCode(qint32(wParam >> 16));
        break;
    case 0x4206:
        if (OnStatusChange)
            OnStatusChange(quint8(wParam & 0xFF), qint32(wParam >> 16), lParam);
        break;
    case 0x4210:
        // The length masked to 255 stays inside the 256-byte Reply. Without a loaded library,
        // Reply and ReplyLength keep their old values.
        if (PosLibrary *lib = LoadedPosLibrary())
            ReplyLength = lib->PosRead(qint32(wParam & 0xFF), Reply.data(), lParam & 0xFF);
        break;
    case 0x4211:
        // The shifted value lies between 0 and 65535, so it cannot be mistaken for the -1 that
        // marks success.
        ResultCode = qint32(wParam >> 16);
        break;
    case 0x4212:
        // Zero in ResultCode means still waiting, so completion needs a value of its own;
        // WaitResult turns this -1 into 0.
        ResultCode = -1;
        break;
    default:
        break;
    }
}

qint32 TPosFiscalPrinter::Write(const QByteArray &bytes)
{
    // WaitResult runs Qt events, so a handler may call Write before the first command is finished.
    // That call gets -2 instead of mixing two commands.
    if (Busy)
        return -2;
    Busy = 1;
    qint32 r = CheckReady(bytes);
    if (r == 0) {
        r = WriteBytes(command2(0xF9, 0x00));
        if (r == 0)
            r = WaitResult();
        // The status may have changed while 0xF9 0x00 was carried out, so it is checked again
        // before the command.
        if (r == 0)
            r = CheckReady(bytes);
    }
    if (r == 0) {
        r = WriteBytes(bytes);
        if (r == 0)
            r = WaitResult();
        // The caller gets the code of the failed command, not that of the reset.
        if (r != 0)
            Reset();
    }
    Busy = 0;
    return r;
}

qint32 TPosFiscalPrinter::CheckReady(const QByteArray &command)
{
    if (!Enabled)
        return PosNotEnabled;
    const qint32 bits = GetStatusBits();
    // Bit 0x100 comes first: one reset, then a fresh read. If the bit has gone, the answer is 0 at
    // once, without a look at bit 0x04.
    if (bits & 0x100) {
        const qint32 r = Reset();
        if (r != 0)
            return r;
        return (GetStatusBits() & 0x100) ? -2 : 0;
    }
    // With bit 0x04 set, only the status request 0xDB 0x00 passes this test, so ReadStatusRecord
    // can still be used while other commands get 206.
    if (bits & 0x04) {
        if (command != command2(0xDB, 0x00))
            return 206;
    }
    return (GetStatusBits() & 0x01) ? 13335 : 0;
}

qint32 TPosFiscalPrinter::Enable()
{
    const qint32 result = TPosDevice::Enable();
    if (result != 0)
        return result;
    // The results of the reset and of request 305 are dropped; the base class alone decides
    // whether enabling succeeded.
    Reset();
    Attributes[0] = {140, 1};
    IoControl(305, 1);
    return 0;
}

// Slot 0 of Attributes carries the key out and the value back, so each call overwrites it. A
// nonzero IoControl result is returned in place of the value.
qint32 TPosFiscalPrinter::GetAttribute(qint32 key)
{
    Attributes[0] = {key, 0};
    const qint32 r = IoControl(302, 1);
    return r != 0 ? r : Attributes[0].Value;
}

qint32 TPosFiscalPrinter::WaitResult()
{
    // The result of the previous command would otherwise end the loop at once.
    ResultCode = 0;
    TTickClock &clock = TickClock();
    const qint64 start = clock.Milliseconds();
    while (ResultCode == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The second test of ResultCode saves a pause once the command is done. Time counts from
        // the start of the wait, so a steady flow of events does not extend it.
        if (ResultCode != 0 || clock.Milliseconds() - start > CommandTimeoutMs)
            break;
        clock.Pause(1);
    }
    if (ResultCode == -1)
        return 0;
    if (ResultCode == 0)
        return -2;
    return ResultCode;
}

// Nothing is sent while status bit 0x01 is set. Otherwise both requests go out in this order, and
// only the second decides the result.
qint32 TPosFiscalPrinter::Reset()
{
    if (GetStatusBits() & 0x01)
        return 13335;
    IoControl(4905, 0);
    return IoControl(4903, 0);
}

qint32 TPosFiscalPrinter::Control4908() { return IoControl(4908, 0); }
qint32 TPosFiscalPrinter::ReadAttribute148() { return GetAttribute(148); }
qint32 TPosFiscalPrinter::GetStatusBits() { return GetAttribute(150); }
qint32 TPosFiscalPrinter::ReadAttribute185() { return GetAttribute(185); }
qint32 TPosFiscalPrinter::ReadAttribute141() { return GetAttribute(141); }

// Options 10 give 32, or 24 + 32 = 56 with wide. The three lowest bits stay clear, which leaves
// room for callers to add a line number or a kind up to 7.
quint8 TPosFiscalPrinter::AttributeByte(qint32 options, bool wide)
{
    quint8 a = 0;
    if (options & 1)
        a += 8;
    else if (wide && (options & 8))
        a += 24;
    if (options & 2)
        a += 32;
    return a;
}

// The two last terms fill the three low bits: options 0 add 2 + 3 = 5, 16 adds 6, 32 adds 2 and 48
// adds 3.
quint8 TPosFiscalPrinter::WideLineAttribute(qint32 options)
{
    return quint8(AttributeByte(options, true) + ((options & 16) ? 3 : 2) + ((options & 32) ? 0 : 3));
}

// The width is a minimum: 12345 at width 4 stays five digits and would shift the fields after it.
// A minus sign would end up behind the zeros, which is why the adjustment and payment methods pass
// absolute amounts.
QByteArray TPosFiscalPrinter::NumberField(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray TPosFiscalPrinter::TextField(const QString &text, int width) const
{
    // The second cut, after conversion, keeps the field at its exact width in bytes even if the
    // converted text is longer than the characters it came from.
    return ConvertText(text.left(width)).leftJustified(width, ' ', true);
}

// Brings replies of 188 and 189 bytes to one layout by anchoring the last six bytes at 183. With
// 188 bytes, 0 to 181 keep their places, record byte 182 stays zero and reply bytes 182 to 187
// move to 183 to 188; with 189 bytes nothing moves.
TPosFiscalPrinter::TStatusRecord TPosFiscalPrinter::BuildStatusRecord(const QByteArray &reply)
{
    TStatusRecord record{};
    const auto at = [&reply](qsizetype i) { return quint8(reply.at(i)); };
    for (int i = 0; i < 172 && i < reply.size(); ++i)
        record[size_t(i)] = at(i);
    const qsizetype tailStart = reply.size() - 6;
    for (qsizetype i = 172; i < tailStart && i - 172 + 172 < 183; ++i)
        record[size_t(i)] = at(i);
    for (int i = 0; i < 6 && tailStart + i >= 0; ++i)
        record[size_t(183 + i)] = at(tailStart + i);
    // The reply holds its numbers high byte first, while RecordInt32 and RecordUInt16 read low
    // byte first. Bytes 00 00 04 D2 at offset 22 become D2 04 00 00 and read as 1234.
    const auto swap32 = [&record](int o) {
        std::swap(record[size_t(o)], record[size_t(o + 3)]);
        std::swap(record[size_t(o + 1)], record[size_t(o + 2)]);
    };
    const auto swap16 = [&record](int o) { std::swap(record[size_t(o)], record[size_t(o + 1)]); };
    // The four loops cover bytes 22 to 171 without gap or overlap; a field swapped twice would be
    // back in its old order. Bytes 172 to 182 are left as they came.
    for (int o = 22; o <= 70; o += 4)
        swap32(o);
    for (int o = 86; o <= 130; o += 4)
        swap32(o);
    for (int o = 74; o <= 84; o += 2)
        swap16(o);
    for (int o = 134; o <= 170; o += 2)
        swap16(o);
    for (int o : {183, 185, 187})
        swap16(o);
    return record;
}

qint32 TPosFiscalPrinter::RecordInt32(const TStatusRecord &record, int offset)
{
    return qint32(quint32(record[size_t(offset)]) | quint32(record[size_t(offset + 1)]) << 8
                  | quint32(record[size_t(offset + 2)]) << 16 | quint32(record[size_t(offset + 3)]) << 24);
}

quint16 TPosFiscalPrinter::RecordUInt16(const TStatusRecord &record, int offset)
{
    return quint16(record[size_t(offset)] | record[size_t(offset + 1)] << 8);
}

qint32 TPosFiscalPrinter::ReadStatusRecord(TStatusRecord &record)
{
    // A failed read leaves the caller with zeros, and clearing ReplyLength keeps an earlier reply
    // from passing the length test below.
    record.fill(0);
    ReplyLength = 0;
    const qint32 r = Write(command2(0xDB, 0x00));
    if (r != 0)
        return r;
    if (ReplyLength != StatusReplyLength())
        return -1;
    record = BuildStatusRecord(QByteArray(Reply.data(), ReplyLength));
    return 0;
}

qint32 TPosFiscalPrinter::PrintZReport(qint32 clerk, qint32 till)
{
    return Write(command2(0x13, 0x00) + NumberField(clerk, 4) + NumberField(till, 3));
}

qint32 TPosFiscalPrinter::PrintXReport(qint32 clerk, qint32 till)
{
    return Write(command2(0x14, 0x00) + NumberField(clerk, 4) + NumberField(till, 3));
}

qint32 TPosFiscalPrinter::OpenReceipt(qint32 clerk, qint32 till)
{
    return Write(command2(0x01, 0x00) + NumberField(clerk, 4) + NumberField(till, 3));
}

qint32 TPosFiscalPrinter::SetVatRates(double r1, double r2, double r3, double r4, double r5)
{
    QByteArray bytes = command2(0x21, 0x00);
    // Rates travel as hundredths in four digits: 6.5 becomes 0650. Rounding matters because a
    // product such as 1.15 * 100 can fall just below the whole number.
    for (const double rate : {r1, r2, r3, r4, r5})
        bytes += NumberField(qint64(std::round(rate * 100)), 4);
    return Write(bytes);
}

qint32 TPosFiscalPrinter::SetHeaderLine(qint32 line, const QString &text, qint32 options)
{
    if (line < 1 || line > 6)
        return -1;
    return Write(command2(0xD7, quint8(AttributeByte(options, true) + line)) + TextField(text, 36));
}

// A description over 24 characters takes two commands. For 30 characters, the first carries 24 and
// twelve blanks where amount and VAT would stand; the second carries the other 6 with the numbers.
// If the first fails, the second is not sent.
qint32 TPosFiscalPrinter::itemCommand(quint8 command, quint8 attribute, const QString &text, qint64 amount,
                                      qint32 vat)
{
    const QString description = text.left(48);
    QString last = description;
    if (description.size() > 24) {
        const qint32 r = Write(command2(command, attribute) + TextField(description.left(24), 24) + blanks(12));
        if (r != 0)
            return r;
        last = description.mid(24);
    }
    return Write(command2(command, attribute) + TextField(last, 24) + NumberField(amount, 10) + NumberField(vat, 2));
}

qint32 TPosFiscalPrinter::PrintItem(const QString &text, qint64 amount, qint32 options, qint32 vat)
{
    if (vat < 1 || vat > 5 || amount < 0)
        return -1;
    return itemCommand(0xD2, AttributeByte(options), text, amount, vat);
}

qint32 TPosFiscalPrinter::PrintItemAdjustment(const QString &text, qint64 amount, qint32 options, qint32 kind,
                                              qint32 vat)
{
    if (vat < 1 || vat > 5)
        return -1;
    // The sign moves into the attribute as 64 because the amount field holds digits only: -250
    // with options 0 and kind 3 gives attribute 67 and 0000000250.
    const quint8 attribute = quint8(AttributeByte(options) + (amount < 0 ? 64 : 0) + kind);
    return itemCommand(0xD3, attribute, text, std::abs(amount), vat);
}

qint32 TPosFiscalPrinter::PrintRefund(const QString &text, qint64 amount, qint32 options, qint32 vat)
{
    return PrintItemAdjustment(text, amount, options, 0, vat);
}

qint32 TPosFiscalPrinter::PrintVoid(const QString &text, qint64 amount, qint32 options, qint32 vat)
{
    return PrintItemAdjustment(text, amount, options, 1, vat);
}

qint32 TPosFiscalPrinter::PrintItemDiscount(const QString &text, qint64 amount, qint32 options, qint32 vat)
{
    return PrintItemAdjustment(text, amount, options, 3, vat);
}

qint32 TPosFiscalPrinter::PrintItemAdjustment6(const QString &text, qint64 amount, qint32 options, qint32 vat)
{
    return PrintItemAdjustment(text, amount, options, 6, vat);
}

qint32 TPosFiscalPrinter::PrintSubtotalAdjustment(const QString &text, qint64 amount, qint32 options, qint32 kind)
{
    const quint8 attribute = quint8(AttributeByte(options) + (amount < 0 ? 64 : 0) + kind);
    return Write(command2(0xD9, attribute) + TextField(text, 24) + NumberField(std::abs(amount), 10));
}

qint32 TPosFiscalPrinter::PrintSubtotalDiscount(const QString &text, qint64 amount, qint32 options)
{
    return PrintSubtotalAdjustment(text, amount, options, 0);
}

qint32 TPosFiscalPrinter::PrintSubtotalAdjustment1(const QString &text, qint64 amount, qint32 options)
{
    return PrintSubtotalAdjustment(text, amount, options, 1);
}

qint32 TPosFiscalPrinter::PrintPayment(const QString &text, qint64 amount, qint32 options)
{
    const quint8 attribute = quint8(AttributeByte(options) + (amount < 0 ? 64 : 0));
    return Write(command2(0xD5, attribute) + TextField(text, 12) + NumberField(std::abs(amount), 10));
}

// The amount is not passed in: it is read from the printer's status record at offset 22 and sent
// back as ten digits. Options bit 3 wins over bit 2, so 10 gives 32 + 25 = 57.
qint32 TPosFiscalPrinter::PrintTotal(qint32 options)
{
    TStatusRecord record{};
    const qint32 r = ReadStatusRecord(record);
    if (r != 0)
        return r;
    quint8 t = (options & 2) ? 32 : 0;
    if (options & 8)
        t += 25;
    else if (options & 4)
        t += 1;
    return Write(command2(0xD4, t) + NumberField(RecordInt32(record, 22), 10));
}

qint32 TPosFiscalPrinter::CloseReceipt() { return Write(command2(0x06, 0x00)); }
qint32 TPosFiscalPrinter::CancelReceipt() { return Write(command2(0x07, 0x00)); }
// Reports success without sending a command; the SureMark class overrides it with a real one.
qint32 TPosFiscalPrinter::OpenDrawer() { return 0; }
qint32 TPosFiscalPrinter::CutPaper() { return Write(command2(0xEE, 0x01)); }

qint32 TPosFiscalPrinter::Feed(qint32 a, qint32 b)
{
    QByteArray bytes;
    bytes += char(0xEC);
    // The high four bits hold a - 1 and the low four hold b, capped at 15 so that it cannot spill
    // over: Feed(2, 20) gives 16 + 15 = 31. This expects a from 1 to 16 and b not negative.
    bytes += char(quint8((a - 1) * 16 + qMin(b, 15)));
    return Write(bytes);
}

qint32 TPosFiscalPrinter::SendCommandEd()
{
    // The command goes out only if this request succeeds.
    const qint32 r = IoControl(4902, 0);
    return r != 0 ? r : Write(command2(0xED, 0x00));
}

qint32 TPosFiscalPrinter::SendCommandEf()
{
    const qint32 r = IoControl(4901, 0);
    return r != 0 ? r : Write(command2(0xEF, 0x01));
}

qint32 TPosFiscalPrinter::PrintWideLine(const QString &text, qint32 options)
{
    const quint8 attribute = WideLineAttribute(options);
    return Write(command2(0xEB, attribute) + TextField(text, 86));
}

qint32 TPosFiscalPrinter::PrintTextLine(const QString &text, qint32 options)
{
    // These option bits have their own mapping, apart from AttributeByte: 1 wins over 8, and 3
    // gives 4 + 1 = 5.
    quint8 l = (options & 1) ? 4 : ((options & 8) ? 2 : 0);
    if (options & 2)
        l += 1;
    return Write(command2(0x03, l) + TextField(text, 30));
}

qint32 TPosFiscalPrinter::PrintLine38(const QString &text, qint32 options)
{
    return Write(command2(0xEA, AttributeByte(options, true)) + TextField(text, 38));
}

// ---- SureMark 4610

TPos4610GB5FiscalPrinter::TPos4610GB5FiscalPrinter(qint32 position, qint32 port, qint32 deviceNumber,
                                                   qint32 subtype, qint32 window)
    : TPosFiscalPrinter(position, port, deviceNumber, subtype, window)
{
}

// Here the numbers stand before the text, after an extra zero byte. Both forms are 50 bytes long:
// 2 + 1 + 12 + 29 + 6, with twelve blanks in place of amount and VAT in the first of two.
qint32 TPos4610GB5FiscalPrinter::itemCommand(quint8 command, quint8 attribute, const QString &text, qint64 amount,
                                             qint32 vat)
{
    const QString description = text.left(58);
    QString last = description;
    if (description.size() > 29) {
        const qint32 r = Write(command2(command, attribute) + '\0' + blanks(12) + TextField(description.left(29), 29)
                               + blanks(6));
        if (r != 0)
            return r;
        last = description.mid(29);
    }
    return Write(command2(command, attribute) + '\0' + NumberField(amount, 10) + NumberField(vat, 2)
                 + TextField(last, 29) + blanks(6));
}

qint32 TPos4610GB5FiscalPrinter::ReadStatusRecord(TStatusRecord &record)
{
    const qint32 r = TPosFiscalPrinter::ReadStatusRecord(record);
    if (r != 0)
        return r;
    // The loop relies on one character per byte, so that index i means the same place in both.
    const QString back = ConvertCodePage(QByteArray(reinterpret_cast<const char *>(&record[172]), 3), CodePageDosGreek2);
    for (int i = 0; i < 3; ++i) {
        const quint8 byte = record[size_t(172 + i)];
        // Only Greek letters are rewritten, into the Windows Greek code page; digits, Latin
        // letters and other signs keep their byte.
        if (byte >= 134 && back.at(i).script() == QChar::Script_Greek)
            record[size_t(172 + i)] = quint8(ConvertCodePage(QString(back.at(i)), CodePageWindowsGreek).at(0));
    }
    return 0;
}

qint32 TPos4610GB5FiscalPrinter::OpenDrawer()
{
    // The explicit length is needed because the zero bytes would otherwise end the string after
    // 0xCD.
    return Write(QByteArray("\xCD\x00\x00\x50\x50", 5));
}

qint32 TPos4610GB5FiscalPrinter::SendCommandEf()
{
    // Unlike the base version, this sends the command without request 4901 before it.
    return Write(command2(0xEF, 0x01));
}

qint32 TPos4610GB5FiscalPrinter::PrintWideLine(const QString &text, qint32 options)
{
    const quint8 attribute = WideLineAttribute(options);
    // The text bypasses TextField because it needs the capitals code page; cutting before and
    // after conversion keeps the field at 86 bytes.
    const QByteArray converted = ConvertCodePage(text.left(86), CodePageDosGreek2Capitals);
    return Write(command2(0xEB, attribute) + converted.leftJustified(86, ' ', true));
}
