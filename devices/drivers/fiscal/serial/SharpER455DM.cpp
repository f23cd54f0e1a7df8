// The Sharp ER-455 in batch: record texts, frames and the exchange that
// programs or reads one PLU or department.
#include "SharpER455DM.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <QCoreApplication>

namespace sharper455 {

constexpr int textLength = 12;          // characters of a description or name
constexpr qsizetype headerLength = 120; // the header text
constexpr qsizetype headerBytes = 70;   // the header record it describes
constexpr qsizetype firstSentByte = 13; // header bytes 13-19 come from the table code, size and zeros
constexpr int blockCharacters = 992;    // at most this many record characters in one data block
constexpr int maxAttempts = 3;
const QByteArray writeCommand = QByteArrayLiteral("/10-00/");
const QByteArray startAddress = QByteArrayLiteral("00000");

// What differs between the headers of the two tables. Size goes out as four hexadecimal digits,
// and the last of Bytes20To26 is the text length in characters, which readRecord takes back from
// header byte 26.
struct TTableFormat
{
    const char *Code;
    int Size;
    quint8 Bytes20To26[7];
};

// The lengths from header byte 22 on must add up to the record built for the table: 3+7+0+4+12 =
// 26 bytes, 52 digits, for PluRecord; 1+7+0+4+12 = 24 bytes, 48 digits, for DepartmentRecord.
constexpr TTableFormat pluFormat{"11", 2000, {0x01, 0x01, 0x03, 0x07, 0x00, 0x04, 0x0C}};
constexpr TTableFormat departmentFormat{"01", 20, {0x01, 0x01, 0x01, 0x07, 0x00, 0x04, 0x0C}};

const TTableFormat &formatOf(TSharpTable table)
{
    return table == TSharpTable::Plu ? pluFormat : departmentFormat;
}

// Pads but never cuts: a value too large for the width makes the field longer and shifts what
// follows, so callers have to keep to the range.
QByteArray hexDigits(qint64 value, int width)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(width, '0');
}

QByteArray decimalDigits(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

bool fits(qint64 value, qint64 from, qint64 to)
{
    return value >= from && value <= to;
}

// The Greek letters without final sigma, in the order of their codes.
const QString capitals = QStringLiteral(u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
// Both strings hold 24 letters in the same order, since the index is the offset from the first
// code: capitals take A1-B8, small letters C1-D8. Adding or moving a letter changes the codes of
// those behind it.
const QString smallLetters = QStringLiteral(u"αβγδεζηθικλμνξοπρστυφχψω");
constexpr quint8 firstCapital = 0xA1;
constexpr quint8 firstSmall = 0xC1;
constexpr quint8 droppedByte = 0xFD;

int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits as a byte; 0 for a pair that is not one.
quint8 hexPair(char high, char low)
{
    const int h = nibble(high);
    const int l = nibble(low);
    return h < 0 || l < 0 ? 0 : quint8(16 * h + l);
}

// A header text back to its 70 bytes; empty when it is not 120 characters of
// "/HDR1/" and hexadecimal digits.
QByteArray parseHeader(const QByteArray &text)
{
    if (text.size() != headerLength || !text.startsWith("/HDR1/"))
        return {};
    const QByteArray digits = text.mid(6);
    // QByteArray::fromHex skips characters that are not digits, which would move all later bytes
    // forward, so a bad one is refused here.
    for (const char c : digits) {
        if (nibble(c) < 0)
            return {};
    }
    QByteArray bytes(headerBytes, '\0');
    // The 114 digits give 57 bytes, which fill positions 13-69; bytes 0-12 are not part of the
    // text and stay 0.
    bytes.replace(firstSentByte, digits.size() / 2, QByteArray::fromHex(digits));
    return bytes;
}

// Twice the byte sum of the field lengths (header bytes 22-69).
qint32 recordLengthOf(const QByteArray &header)
{
    qint32 sum = 0;
    for (qsizetype i = 22; i < header.size(); ++i)
        sum += quint8(header.at(i));
    return 2 * sum;
}

// The header and the record data (past the block prefix) of a read's answer:
// the header frame takes characters 1-125, the data frame the rest.
bool splitAnswer(const QByteArray &answer, QByteArray &header, QByteArray &data)
{
    // The five extra characters are STX, the sequence digit, two check digits and CR. The 8 of the
    // block prefix match what sendDataBlock writes: address (4), record count (2) and last-block
    // mark (2).
    constexpr qsizetype headerFrame = headerLength + 5;
    constexpr qsizetype blockPrefix = 8;
    if (answer.size() < headerFrame + 5 + blockPrefix)
        return false;
    header = parseHeader(answer.mid(2, headerLength));
    const QByteArray frame = answer.mid(headerFrame);
    data = frame.mid(2, frame.size() - 5).mid(blockPrefix);
    return !header.isEmpty();
}

// The whole number in count digits from the 1-based position; false past the
// end or on anything but a digit.
bool digitsAt(const QByteArray &data, qsizetype from, qsizetype count, qint64 &value)
{
    if (from < 1 || from - 1 + count > data.size())
        return false;
    value = 0;
    for (const char c : data.mid(from - 1, count)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace sharper455

using namespace sharper455;

TSharpER455BatchDM::TSharpER455BatchDM(QObject *parent) : TSerialFiscalDM(parent)
{
    m_settings.ModelCode = 13;
    ModelName = QStringLiteral("SHARP ER-455 Batch");
    m_settings.Mode = 0;
    ParamFormKind = 6;
    // COM1, 9600 baud, odd parity, 7 data bits, stop-bit code 1, terminal 1.
    DefaultParams = QByteArray(16, '\0');
    DefaultParams[1] = 6;
    DefaultParams[2] = 1;
    DefaultParams[3] = 0;
    DefaultParams[4] = 1;
    DefaultParams[10] = 1;
    // Ends the sleep in waitForEvents after 2 ms even when the port stays silent; single shot, so
    // it is started again for the next sleep.
    m_wake.setSingleShot(true);
    m_wake.setInterval(2);
}

TSharpER455BatchDM::~TSharpER455BatchDM() = default;

// Always works on 12 characters, padded with blanks or cut, because the header promises a text of
// that length: 24 digits when each character gives one byte. The letter tables are asked before
// the code page, so "Α" becomes A1 and "Ω" B8.
QByteArray TSharpER455BatchDM::EncodeText(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text.leftJustified(textLength, u' ', true)) {
        const qsizetype capital = capitals.indexOf(c);
        const qsizetype small = smallLetters.indexOf(c);
        if (capital >= 0)
            bytes += char(firstCapital + capital);
        else if (small >= 0)
            bytes += char(firstSmall + small);
        else
            bytes += ConvertCodePage(QString(c), CodePageNone);
    }
    return bytes.toHex().toUpper();
}

QString TSharpER455BatchDM::DecodeText(const QByteArray &digits)
{
    QString text;
    // An odd digit at the end is ignored, and a pair that is not hexadecimal counts as byte 0.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const quint8 byte = hexPair(digits.at(i), digits.at(i + 1));
        if (byte == droppedByte)
            continue;
        // Codes B9-C0 lie between the two alphabets and become blanks; bytes outside all these
        // ranges go through the code page.
        if (byte >= firstCapital && byte < firstCapital + capitals.size())
            text += capitals.at(byte - firstCapital);
        else if (byte >= firstSmall && byte < firstSmall + smallLetters.size())
            text += smallLetters.at(byte - firstSmall);
        else if (byte > firstCapital + capitals.size() - 1 && byte < firstSmall)
            text += u' ';
        else
            text += ConvertCodePage(QByteArray(1, char(byte)), CodePageNone);
    }
    return text;
}

// The check brings the byte sum of digit and text to 0 modulo 256. The text "0" alone has the sum
// 48, so its check is 208, "D0"; a sum of 0 gives "00", since 256 wraps in the byte.
QByteArray TSharpER455BatchDM::FrameCheck(const QByteArray &digitAndText)
{
    quint8 sum = 0;
    for (const char c : digitAndText)
        sum = quint8(sum + quint8(c));
    return hexDigits(quint8(256 - sum), 2);
}

// For PLUs this gives "/HDR1/", "11", "00", "07D0" (2000), six zeros and 100 digits for header
// bytes 20-69: 120 characters, the length acknowledged() cuts off and parseHeader demands.
QByteArray TSharpER455BatchDM::HeaderText(TSharpTable table)
{
    const TTableFormat &format = formatOf(table);
    QByteArray fields(headerBytes - 20, '\0');
    for (int i = 0; i < 7; ++i)
        fields[i] = char(format.Bytes20To26[i]);
    return QByteArrayLiteral("/HDR1/") + format.Code + "00" + hexDigits(format.Size, 4) + "000000"
        + fields.toHex().toUpper();
}

QByteArray TSharpER455BatchDM::PluRecord(qint32 plu, qint32 department, qint32 vat, qint64 priceCents,
                                         const QString &description)
{
    // An empty record stands for a field out of range; writeRecord turns it into a failure before
    // the port is used. Without this test a longer number would shift the fields behind it.
    if (!fits(plu, 0, 999999) || !fits(department, 1, 99) || !fits(vat, 0, 99) || !fits(priceCents, 0, 99999999))
        return {};
    // The department goes out counted from 0. PLU 15, department 3, VAT 2 and 250 cents give
    // "000015" "02" "00" "0000" "02" "0000" "00000250" and then the text, so the price stands at
    // positions 21-28, where ReadPluRecord looks for it.
    return decimalDigits(plu, 6) + decimalDigits(department - 1, 2) + "00" + "0000" + decimalDigits(vat, 2) + "0000"
        + decimalDigits(priceCents, 8) + EncodeText(description);
}

QByteArray TSharpER455BatchDM::DepartmentRecord(qint32 department, qint32 status, const QString &name)
{
    if (!fits(department, 1, 99) || !fits(status, 0, 99))
        return {};
    // Unlike in the PLU record, the department number goes out as it is, not reduced by one. The
    // fields before the name take 24 characters, which ReadDepartmentRecord counts on.
    return decimalDigits(department, 2) + "00" + "00" + "0000" + decimalDigits(status, 2) + "00" + "00" + "00000000"
        + EncodeText(name);
}

// acknowledged() takes this apart again by fixed lengths (8, 120 and 5 characters, then the
// record), so the order and widths here must match its steps.
QByteArray TSharpER455BatchDM::WritePayload(TSharpTable table, const QByteArray &record)
{
    return writeCommand + HeaderText(table) + startAddress + record;
}

QByteArray TSharpER455BatchDM::PluReadRequest(qint32 plu)
{
    if (!fits(plu, 0, 999999))
        return {};
    return "/20-00/11//" + decimalDigits(plu, 6) + "/B10000000000//";
}

QByteArray TSharpER455BatchDM::DepartmentReadRequest(qint32 department)
{
    if (!fits(department, 1, 99))
        return {};
    return "/20-00/01//" + decimalDigits(department, 2) + "/B18000000000//";
}

bool TSharpER455BatchDM::StartDevice()
{
    // settingsByte counts from 1, so this is the byte the constructor sets as DefaultParams[10].
    TerminalNumber = settingsByte(11);
    return TerminalNumber != 0;
}

qint32 TSharpER455BatchDM::WritePluRecord()
{
    // The price is rounded to whole cents before the conversion: 1.15 * 100 is slightly below 115
    // in a double and would be cut to 114. Only the low byte of PluFlags is sent as the VAT field,
    // and PluRecord refuses it above 99.
    const QByteArray record = PluRecord(ItemRec.PluNumber, ItemRec.Department, ItemRec.PluFlags & 0xFF,
                                        qint64(RoundDecimals(0, ItemRec.Price * 100)), ItemRec.Description.left(16));
    return writeRecord(TSharpTable::Plu, record);
}

qint32 TSharpER455BatchDM::WriteDepartmentRecord()
{
    // Both codes share one two-digit field: Code1 3 and Code2 5 give 35.
    const QByteArray record = DepartmentRecord(DepRec.Number, 10 * DepRec.Code1 + DepRec.Code2, DepRec.Name.left(16));
    return writeRecord(TSharpTable::Department, record);
}

qint32 TSharpER455BatchDM::writeRecord(TSharpTable table, const QByteArray &record)
{
    if (record.isEmpty())
        return ExchangeFailed;
    return Exchange(WriteMode, WritePayload(table, record));
}

// Runs the read and leaves the record's characters in data. The text length returned is in
// hexadecimal digits, twice header byte 26 (12 gives 24); callers add it to reach the figures
// behind the text.
qint32 TSharpER455BatchDM::readRecord(const QByteArray &request, QByteArray &data, qsizetype &textLength)
{
    if (request.isEmpty())
        return ExchangeFailed;
    const qint32 result = Exchange(ReadMode, request);
    if (result != ExchangeDone)
        return result;
    QByteArray header;
    if (!splitAnswer(Answer, header, data))
        return ExchangeFailed;
    textLength = 2 * quint8(header.at(26));
    return ExchangeDone;
}

qint32 TSharpER455BatchDM::ReadPluRecord()
{
    QByteArray data;
    qsizetype text = 0;
    const qint32 result = readRecord(PluReadRequest(ItemRec.PluNumber), data, text);
    if (result != ExchangeDone)
        return result;
    qint64 department = 0;
    qint64 vat = 0;
    qint64 price = 0;
    qint64 amount = 0;
    qint64 quantity = 0;
    // All numbers are checked before the first field of ItemRec is written, so a damaged answer
    // leaves the record as it was.
    if (!digitsAt(data, 7, 2, department) || !digitsAt(data, 15, 2, vat) || !digitsAt(data, 21, 8, price)
        || !digitsAt(data, 29 + text, 12, amount) || !digitsAt(data, 41 + text, 8, quantity))
        return ExchangeFailed;
    ItemRec.Description = DecodeText(data.mid(28, text)).left(16);
    ItemRec.Department = qint32(department + 1);
    ItemRec.Price = RoundDecimals(2, price / 100.0);
    ItemRec.PluFlags = qint32(vat);
    // The figures carry implied decimals, four for the quantity and one for the amount: 15000 is
    // 1.5 and 1234 is 123.4.
    ItemRec.SoldQuantity = RoundDecimals(4, quantity / 10000.0);
    ItemRec.SoldAmount = RoundDecimals(1, amount / 10.0);
    ItemRec.SoldQuantity2 = 0;
    ItemRec.SoldAmount2 = 0;
    return ExchangeDone;
}

qint32 TSharpER455BatchDM::ReadDepartmentRecord()
{
    QByteArray data;
    qsizetype text = 0;
    const qint32 result = readRecord(DepartmentReadRequest(DepRec.Number), data, text);
    if (result != ExchangeDone)
        return result;
    qint64 amount = 0;
    qint64 quantity = 0;
    qint64 amount2 = 0;
    qint64 quantity2 = 0;
    // Positions count from 1: 24 characters stand before the name, and the first amount follows
    // directly behind it. As with the PLU, nothing in DepRec changes until all four figures have
    // proved to be digits.
    if (!digitsAt(data, 25 + text, 12, amount) || !digitsAt(data, 37 + text, 8, quantity)
        || !digitsAt(data, 45 + text, 8, amount2) || !digitsAt(data, 53 + text, 8, quantity2))
        return ExchangeFailed;
    DepRec.Name = DecodeText(data.mid(24, text));
    DepRec.Figures1.Amount1 = RoundDecimals(1, amount / 10.0);
    DepRec.Figures1.Quantity = RoundDecimals(4, quantity / 10000.0);
    DepRec.Figures2.Amount1 = RoundDecimals(1, amount2 / 10.0);
    DepRec.Figures2.Quantity = RoundDecimals(4, quantity2 / 10000.0);
    return ExchangeDone;
}

bool TSharpER455BatchDM::ProgramPlu()
{
    return WritePluRecord() == ExchangeDone;
}

bool TSharpER455BatchDM::ReadPluTable()
{
    return ReadPluRecord() == ExchangeDone;
}

// The register's record holds master data and sales together, so this also overwrites the
// description, department, price and flags in ItemRec.
bool TSharpER455BatchDM::FetchPluSales()
{
    return ReadPluRecord() == ExchangeDone;
}

bool TSharpER455BatchDM::ProgramDepartments()
{
    return WriteDepartmentRecord() == ExchangeDone;
}

bool TSharpER455BatchDM::ReadDepartments()
{
    return ReadDepartmentRecord() == ExchangeDone;
}

// Reads the whole record, so the name in DepRec is replaced along with the figures.
bool TSharpER455BatchDM::FetchDepartmentSales()
{
    return ReadDepartmentRecord() == ExchangeDone;
}

// Runs one exchange to its end and answers its result. A positive ExchangeState is a step in
// progress; HandleReceiveCode and acknowledged() move it on, and any other value ends the loop and
// is the result. Payload is used up on the way in a write.
qint32 TSharpER455BatchDM::Exchange(qint32 mode, const QByteArray &payload)
{
    if (TerminalNumber <= 0)
        return ExchangeNoAnswer;
    // Events are processed while an exchange waits, so a second call can arrive in the middle of
    // it; it must leave the state and buffers of the first alone.
    if (ExchangeState != 0)
        return ExchangeRunning;
    // The state goes back to idle however the exchange ends.
    struct TIdleAtEnd
    {
        qint32 &state;
        ~TIdleAtEnd() { state = 0; }
    } idleAtEnd{ExchangeState};

    RetryCount = 0;
    LastFrame.clear();
    Answer.clear();
    ExchangeState = mode;
    Payload = payload;
    // SendFrame raises the counter before using it, so the first frame carries the digit 0.
    SequenceCounter = -1;
    // What an earlier exchange left unread answers nothing of this one.
    ClearReceived();
    TraceLine(QStringLiteral("Exchange(+)"), QString::number(mode), 0);
    // Calls the register by its number; terminal 1 goes as "000001". The first data goes out only
    // when its ACK reaches acknowledged().
    writeBytes(QByteArray(3, char(EOT)) + decimalDigits(TerminalNumber, 6) + char(ENQ));
    m_lastHeard = TickClock().Milliseconds();
    qsizetype parsed = 0; // what the buffer held after the last pass
    while (ExchangeState > 0) {
        // New bytes taken in by the receive path go through it at once rather
        // than at the next tick of its timer; a frame still coming waits.
        if (!ReceiveBuffer.isEmpty() && ReceiveBuffer.size() != parsed && Busy == 0) {
            ProcessTimerTimer();
            parsed = ReceiveBuffer.size();
        } else {
            waitForEvents();
        }
        // HandleReceiveCode sets m_lastHeard anew at every valid signal, so the limit holds for
        // one step, not for the whole exchange. Noise and half frames do not extend it.
        if (ExchangeState > 0 && TickClock().Milliseconds() - m_lastHeard > AnswerWaitMilliseconds) {
            traceTimeout(QStringLiteral("Exchange(*)"));
            ExchangeState = ExchangeNoAnswer;
        }
    }
    // Has to be copied here, since idleAtEnd sets the state to 0 on return.
    const qint32 result = ExchangeState;
    TraceLine(QStringLiteral("Exchange(-)"), QString::number(result), 0);
    return result;
}

void TSharpER455BatchDM::waitForEvents()
{
    // Sleeps until the next event (the port's bytes among them) rather than
    // spinning; the short wake-up lets the loop look at its time-out.
    if (!m_wake.isActive())
        m_wake.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Puts the text into an envelope with the next sequence digit; after 9 comes 0. LastFrame is kept
// because a repeat after NAK must send the same bytes with the same digit.
void TSharpER455BatchDM::SendFrame(const QByteArray &text)
{
    SequenceCounter = (SequenceCounter + 1) % 10;
    const QByteArray digitAndText = QByteArray::number(SequenceCounter) + text;
    LastFrame = char(STX) + digitAndText + FrameCheck(digitAndText) + char(CR);
    TraceLine(QStringLiteral("SendFrame"), EscapeForTrace(LastFrame), 1);
    writeBytes(LastFrame);
}

// Takes one signal or frame off the buffer and answers its code; what stands behind it waits for
// the next call. That way every ACK or frame gets its own step in HandleReceiveCode.
quint32 TSharpER455BatchDM::ParseReceiveBuffer()
{
    T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    while (!ReceiveBuffer.isEmpty()) {
        const quint8 first = quint8(ReceiveBuffer.at(0));
        if (first != STX) {
            ReceiveBuffer.remove(0, 1);
            quint32 code = 0;
            switch (first) {
            case ACK:
                code = Acknowledged;
                break;
            case NAK:
                code = Refused;
                break;
            case EOT:
                code = EndOfText;
                break;
            case ENQ:
                code = Enquiry;
                break;
            default:
                // Continues the while loop, not the switch: the unknown byte is already removed
                // and the next one is looked at.
                continue; // noise between frames
            }
            LastControlChar = first;
            TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(first))), 2);
            return code;
        }
        const qsizetype cr = ReceiveBuffer.indexOf(char(CR), 1);
        const qsizetype nextStx = ReceiveBuffer.indexOf(char(STX), 1);
        if (nextStx >= 0 && (cr < 0 || nextStx < cr)) {
            // A frame that broke off before its CR: refused, so that the register sends it again.
            const QByteArray broken = ReceiveBuffer.left(nextStx);
            ReceiveBuffer.remove(0, nextStx);
            TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(broken), 2);
            return BadFrame;
        }
        // The frame has not ended yet; it stays in the buffer and is parsed again when more bytes
        // have come.
        if (cr < 0)
            return 1;
        const QByteArray frame = ReceiveBuffer.left(cr + 1);
        ReceiveBuffer.remove(0, cr + 1);
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(frame), 2);
        // Four characters fall away: STX, two check digits and CR. The shortest frame that can be
        // good has five, so the size is tested before the check is compared.
        const QByteArray digitAndText = frame.mid(1, frame.size() - 4);
        if (frame.size() < 5 || frame.mid(frame.size() - 3, 2) != FrameCheck(digitAndText))
            return BadFrame;
        // Kept with its envelope, since splitAnswer finds the header and data by their fixed
        // positions in the joined frames.
        Answer += frame;
        return GoodFrame;
    }
    return 0;
}

void TSharpER455BatchDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    // Codes 0 and 1 stop here and so do not restart the time limit; a signal that comes after the
    // exchange has ended has no effect.
    if (ExchangeState <= 0 || code < BadFrame || code > Enquiry)
        return;
    m_lastHeard = TickClock().Milliseconds();
    switch (code) {
    case Acknowledged:
        acknowledged();
        break;
    case Refused:
        countNak();
        // RetryCount stands at 1 once a frame has gone out, so the frame is sent three times in
        // all and the third NAK ends the exchange.
        if (RetryCount >= maxAttempts) {
            giveUp();
        } else {
            TraceLine(QStringLiteral("RBufProc(*)"), EscapeForTrace(LastFrame), 1);
            writeBytes(LastFrame);
            ++RetryCount;
        }
        break;
    case BadFrame:
        // Uses the same counter: two bad frames are answered with NAK, the third in a row gives
        // up. A good frame sets it back to 1.
        if (RetryCount >= maxAttempts) {
            giveUp();
        } else {
            refuseFrame(NAK);
            ++RetryCount;
        }
        break;
    case GoodFrame:
        writeControl(ACK, QStringLiteral("ACK"));
        RetryCount = 1;
        break;
    case Enquiry:
        writeControl(ACK, QStringLiteral("ACK"));
        // In a read this is the register starting its answer: ReadMode + 2 becomes ReadMode + 3, a
        // step in which acknowledged() does nothing.
        ++ExchangeState;
        break;
    case EndOfText: {
        // Relies on the write steps lying between WriteMode and ReadMode. EOT from the register
        // breaks off a write, but it is the normal end of a read, provided at least one good frame
        // has come.
        const bool writing = ExchangeState >= WriteMode && ExchangeState < ReadMode;
        ExchangeState = !writing && !Answer.isEmpty() ? ExchangeDone : ExchangeFailed;
        break;
    }
    default:
        break;
    }
}

// The step taken on each ACK. A write sends command, header and data blocks, then EOT; a read
// sends its request, then EOT to hand the line to the register, whose ENQ opens the answer.
void TSharpER455BatchDM::acknowledged()
{
    switch (ExchangeState) {
    case WriteMode:
        SendFrame(Payload.left(writeCommand.size()));
        Payload.remove(0, writeCommand.size());
        ExchangeState = WriteMode + 1;
        RetryCount = 1;
        break;
    case WriteMode + 1: {
        RetryCount = 1;
        const QByteArray header = Payload.left(headerLength);
        SendFrame(header);
        // Must be known before the first data block, which is cut by it.
        RecordLength = recordLengthOf(parseHeader(header));
        StartAddress = Payload.mid(headerLength, startAddress.size()).toInt();
        Payload.remove(0, headerLength + startAddress.size());
        ExchangeState = WriteMode + 2;
        break;
    }
    // This step repeats: each ACK brings the next block, and the ACK that finds Payload empty
    // confirms the last one and completes the write.
    case WriteMode + 2:
        RetryCount = 1;
        if (!Payload.isEmpty()) {
            sendDataBlock();
        } else {
            writeControl(EOT, QStringLiteral("EOT"));
            ExchangeState = ExchangeDone;
        }
        break;
    case ReadMode:
        SendFrame(Payload);
        ExchangeState = ReadMode + 1;
        ++RetryCount;
        break;
    case ReadMode + 1:
        writeControl(EOT, QStringLiteral("EOT"));
        ExchangeState = ReadMode + 2;
        break;
    default:
        break;
    }
}

void TSharpER455BatchDM::sendDataBlock()
{
    // A header that does not parse gives length 0, which would divide by zero below.
    if (RecordLength <= 0) {
        giveUp();
        return;
    }
    // Whole records only, and at least one. With 52 characters per PLU record 992 / 52 allows 19
    // in a block; a single record gives the prefix "0000" "01" "01", the last pair marking the
    // final block.
    const qsizetype perBlock = qMax(1, blockCharacters / RecordLength);
    // Rounded up, so a shorter remainder still counts as a record; the next line keeps the cut
    // inside Payload.
    const qsizetype records = qMin(perBlock, (Payload.size() + RecordLength - 1) / RecordLength);
    const qsizetype taken = qMin(Payload.size(), records * RecordLength);
    const bool last = taken == Payload.size();
    // The address of every block stays what the payload gave (0 for one record).
    SendFrame(hexDigits(StartAddress, 4) + hexDigits(records, 2) + (last ? "01" : "00") + Payload.left(taken));
    Payload.remove(0, taken);
}

// Ends the exchange from this side: EOT tells the register, and the state stops the loop in
// Exchange, which then answers ExchangeFailed.
void TSharpER455BatchDM::giveUp()
{
    writeControl(EOT, QStringLiteral("EOT"));
    ExchangeState = ExchangeFailed;
}
