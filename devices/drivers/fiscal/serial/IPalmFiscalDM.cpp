// The iPalm: its binary frames, the answer poll and the few commands it sends.
#include "IPalmFiscalDM.h"

#include <core/text/ticktimer.h>

namespace ipalmfiscal {

// Compared with bytes 2 and 3 of a reply, the place where a sent frame carries its command code.
constexpr quint16 ErrorReply = 0x800D;

// The quint8 casts keep a byte above 0x7F from being sign-extended into the other half. There is
// no bounds check here: the caller must know that at + 1 lies inside the array.
quint16 bigEndian16(const QByteArray &bytes, qsizetype at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

// Appends the low size bytes of the value, highest first: 0x6006 with size 2 goes out as 60 06.
// Higher bytes that do not fit in size are dropped.
void appendBigEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes += char((value >> shift) & 0xFF);
}

} // namespace ipalmfiscal

TiPalmFiscalDM::TiPalmFiscalDM(QObject *parent) : TSerialFiscalDM(parent)
{
    m_settings.ModelCode = 158;
    ModelName = QStringLiteral("Proline iPalm Fiscal");
    m_settings.Mode = 2;
    ParamFormKind = 15;
    DepartmentCount = 60;
}

TiPalmFiscalDM::~TiPalmFiscalDM() = default;

// Each byte enters at the top of the register and is shifted out over eight steps. The single byte
// 01 starts as 0100, reaches 8000 after seven shifts, and the eighth folds in the polynomial,
// giving 1021.
quint16 TiPalmFiscalDM::DataCrc(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

quint8 TiPalmFiscalDM::HeaderCheck(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (const char c : bytes)
        sum = quint8(sum + quint8(c));
    return sum;
}

// Header layout by offset: 0 the mark, 2 the code, 4 the sequence, 8 four zeros, 12 the data
// length, 14 a zero, 15 the check. Code E01F with sequence 0 and no data sums to 1AC, so the check
// byte is AC. Without data no CRC follows.
QByteArray TiPalmFiscalDM::Frame(quint16 code, quint32 sequence, const QByteArray &data)
{
    QByteArray frame("\xAA\x03", 2);
    ipalmfiscal::appendBigEndian(frame, code, 2);
    ipalmfiscal::appendBigEndian(frame, sequence, 4);
    frame += QByteArray(4, '\0');
    ipalmfiscal::appendBigEndian(frame, data.size() > 512 ? 0 : quint32(data.size()), 2);
    frame += '\0';
    // The sum has to be taken once the first fifteen bytes are in place and before its own byte is
    // added; ParseReceiveBuffer checks a reply over the same fifteen.
    frame += char(HeaderCheck(frame));
    if (!data.isEmpty()) {
        frame += data;
        ipalmfiscal::appendBigEndian(frame, DataCrc(data), 2);
    }
    return frame;
}

// The explicit length 12 is needed because the literal holds zero bytes, at which a plain C string
// would end. The block is 67 bytes long.
QByteArray TiPalmFiscalDM::SaleBlock()
{
    return QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\x00\x03\x02\x02", 12) + QByteArray(55, '\0');
}

// Runs from 0 to 65534 and then back to 0. A FrameNumber of -1 makes the next frame carry 0.
quint32 TiPalmFiscalDM::NextSequence()
{
    FrameNumber = FrameNumber + 1 >= 65535 ? 0 : FrameNumber + 1;
    return quint32(FrameNumber);
}

bool TiPalmFiscalDM::SendCommand(quint16 code, const QByteArray &data)
{
    LastError = TPointOfSalesError();
    bool sent = false;
    {
        // The inner block ends this scope object's life before CheckErrorReply runs.
        const TExchangeScope scope(*this, TExchangeScope::Detach, {CommandBusy});
        sent = SendFrame(Frame(code, NextSequence(), data));
    }
    if (!sent)
        return false;
    CheckErrorReply();
    return LastError.Failed == 0;
}

// Up to three tries of 18 ticks each. The same bytes are sent again with the same sequence number,
// so an answer that comes late for one try can still match during the next. ClearReceived drops
// leftovers that would shift the header offsets.
bool TiPalmFiscalDM::SendFrame(const QByteArray &frame)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, 18);
        writeBytes(frame);
        ComPort->DrainOutput(1000);
        TraceLine(QStringLiteral("SendFrame(*)"), EscapeForTrace(frame), 1);
        // The wait lets no other event through.
        while (!TimerExpired(timer)) {
            if (ComPort->WaitForInput(1))
                readAvailable();
            // A nonzero result is no failure yet: a reply that has arrived in part fails one of
            // the tests until its remaining bytes are in, so the loop goes on until the timer
            // expires.
            if (ParseReceiveBuffer() == 0) {
                TraceLine(QStringLiteral("SendFrame(*)"), EscapeForTrace(ReceiveBuffer), 2);
                return true;
            }
        }
        traceTimeout(QStringLiteral("SendFrame(*)"));
    }
    return false;
}

// Returns 0 for an accepted reply, otherwise the number of the test that failed: 1 short header, 2
// other sequence number, 3 header check, 4 data length, 5 CRC. AnswerData is filled before the
// tests, so it is meaningful only after 0.
quint32 TiPalmFiscalDM::ParseReceiveBuffer()
{
    if (ReceiveBuffer.size() < 16)
        return 1;
    const quint16 length = ipalmfiscal::bigEndian16(ReceiveBuffer, 12);
    const quint32 sequence = (quint32(ipalmfiscal::bigEndian16(ReceiveBuffer, 4)) << 16)
        | ipalmfiscal::bigEndian16(ReceiveBuffer, 6);
    // The 18 bytes taken off are the header and the two CRC bytes: a reply of 74 bytes leaves 56
    // bytes of data.
    AnswerData = ReceiveBuffer.size() > 18 ? ReceiveBuffer.mid(16, ReceiveBuffer.size() - 18) : QByteArray();
    // Compared as 64-bit values so that a FrameNumber of -1 cannot equal the unsigned sequence
    // FFFFFFFF.
    if (qint64(sequence) != FrameNumber)
        return 2;
    if (quint8(ReceiveBuffer.at(15)) != HeaderCheck(ReceiveBuffer.left(15)))
        return 3;
    if (length == 0)
        return 0;
    if (length != AnswerData.size())
        return 4;
    if (ipalmfiscal::bigEndian16(ReceiveBuffer, ReceiveBuffer.size() - 2) != DataCrc(AnswerData))
        return 5;
    return 0;
}

void TiPalmFiscalDM::CheckErrorReply()
{
    LastError.Text.clear();
    if (ReceiveBuffer.size() < 16 || ipalmfiscal::bigEndian16(ReceiveBuffer, 2) != ipalmfiscal::ErrorReply)
        return;
    // Taking the length from the header keeps the CRC bytes out of the text.
    LastError.Text = QString::fromLatin1(ReceiveBuffer.mid(16, ipalmfiscal::bigEndian16(ReceiveBuffer, 12)));
    if (LastError.Text.isEmpty())
        return;
    raiseError(0, LastError.Text + QString::asprintf(" [%3d %2.2xH]", 0, 0));
}

// The Z command goes at every start, as the printer's makers have it; the start counts as done.
bool TiPalmFiscalDM::StartDevice()
{
    PrintZReport();
    return true;
}

bool TiPalmFiscalDM::IsConnected() { return true; }

// No command is sent: the computer's clock stands for the device's.
bool TiPalmFiscalDM::ReadDateTime()
{
    DeviceDateTime = QDateTime::currentDateTime();
    return true;
}

bool TiPalmFiscalDM::ReadFiscalNumber()
{
    if (!SendCommand(0xE0FF))
        return false;
    FiscalNumber = QString::fromLatin1(AnswerData.left(11));
    return true;
}

bool TiPalmFiscalDM::ReadReceiptNumbers()
{
    SendCommand(0xE020);
    return true;
}

// The same command is repeated until it fails or brings less than one 56-byte record, and either
// end counts as success. The index runs on across answers: two records in the first fill entries 1
// and 2, and the next answer starts at 3. Entry 0 stays unused.
bool TiPalmFiscalDM::ReadDepartments()
{
    FrameNumber = -1;
    Departments.clear();
    int index = 1;
    while (SendCommand(0x6006)) {
        if (AnswerData.size() < 56)
            break;
        for (qsizetype at = 0; at + 56 <= AnswerData.size(); at += 56, ++index) {
            const QByteArray record = AnswerData.mid(at, 56);
            Departments.resize(index + 1);
            TDepData &department = Departments[index];
            // The VAT index is the byte right after the 38-byte name field.
            department.VatIndex = quint8(record.at(38));
            department.Name = QString::fromLatin1(record.left(38)).trimmed().left(19);
            department.DefaultForVat = 1;
        }
    }
    return true;
}

bool TiPalmFiscalDM::ReadVatRates(TArrVatData &rates)
{
    FrameNumber = -1;
    if (!SendCommand(0x600A))
        return false;
    rates.clear();
    rates.resize(6);
    for (int i = 1; i <= 5; ++i) {
        const qsizetype at = (i - 1) * 2;
        // Rates come as two-byte hundredths: 09 60 is 2400, so 24.0. A rate beyond the end of the
        // answer becomes 0.
        rates[i] = at + 1 < AnswerData.size() ? ipalmfiscal::bigEndian16(AnswerData, at) / 100.0 : 0.0;
    }
    return true;
}

bool TiPalmFiscalDM::PrintXReport()
{
    // The data is what tells this report from the Z report, which sends the same code with none.
    return SendCommand(0xE01F, QByteArrayLiteral("101"));
}

bool TiPalmFiscalDM::PrintZReport()
{
    return SendCommand(0xE01F);
}

bool TiPalmFiscalDM::OpenDrawer()
{
    return SendCommand(0xE0C6);
}

bool TiPalmFiscalDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    // The second command goes only when the first has succeeded.
    return SendCommand(0xE002) && SendCommand(0xE003);
}

// Only a sale goes to the printer, as the fixed block its makers send; the
// other lines are accepted without sending anything.
bool TiPalmFiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &)
{
    if (kind == FiscalLineKind::Sale)
        SendCommand(0xE082, SaleBlock());
    return true;
}

bool TiPalmFiscalDM::PrintTotal(const QString &, double) { return true; }

bool TiPalmFiscalDM::Payment(const QString &, qint32, qint32, const QString &, const QString &, bool, double)
{
    return true;
}

bool TiPalmFiscalDM::CloseReceiptCash() { return true; }
bool TiPalmFiscalDM::CancelReceipt() { return true; }
