/*
 * Talks to a serial fiscal printer one command at a time, waiting in place for each
 * acknowledgement. ExecuteCommand frames the text and sendFrame writes it, then keeps processing
 * events. During that wait ComPortTriggerAvail fills ReceiveBuffer and the timer has
 * ProcessReceived take it apart through ParseReceived. The two sides meet only in Acknowledged,
 * LastFrame and EnqSeen, so nothing is ever acknowledged unless events are processed. Methods that
 * need data then cut it from AnswerText at fixed positions, before the next command clears it.
 */
#include "TCamelFiscalDM.h"

#include "devices/fiscal/PosFormat.h"
#include "devices/serial/PosSerialPort.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/text/ticktimer.h>

#include <QDate>
#include <QTime>

#include <cmath>

namespace camelfiscal {
constexpr int openAttempts = 3;
constexpr double ticksBetweenOpenAttempts = 9;
// A silent printer holds the caller for 4 × 27 = 108 ticks before a command fails.
constexpr int transmissions = 4;
constexpr qint64 acknowledgeTicks = 27;

// The bytes that mean something outside a frame. Others found before an STX are dropped as noise.
bool isControl(quint8 byte)
{
    return byte == TCamelFiscalDM::ENQ || byte == TCamelFiscalDM::ACK || byte == TCamelFiscalDM::NAK;
}

} // namespace camelfiscal

TCamelFiscalDM::TCamelFiscalDM(QObject *parent) : T_PointOfSalesDM(parent), ComPort(std::make_unique<PosSerialPort>())
{
    ModelName = QStringLiteral("CAMEL Fiscal");
    m_settings.Mode = 2;
    // Twelve bytes is the least OpenDevice takes as line settings; with fewer it does not touch
    // the port.
    DefaultParams = QByteArray(12, '\0');
    ComPort->SetBaudIndex(6);
    ComPort->TraceFile = QStringLiteral("CAMEL.TRC");
    ComPort->SetDataAvailable([this](qint64 count) { ComPortTriggerAvail(count); });
    ProcessTimer.setInterval(1);
    connect(&ProcessTimer, &QTimer::timeout, this, &TCamelFiscalDM::ProcessTimerTimer);
}

// Defined here because the header only declares PosSerialPort, and unique_ptr needs the full type
// to delete it.
TCamelFiscalDM::~TCamelFiscalDM() = default;

quint8 TCamelFiscalDM::FrameCheck(const QByteArray &bytes)
{
    quint8 check = 0;
    for (const char c : bytes)
        check ^= quint8(c);
    return check;
}

// The check covers ETX but not STX. For the text "7" it is 0x37 ^ 0x03 = 0x34, so the frame is 02
// 37 03 34.
QByteArray TCamelFiscalDM::Frame(const QByteArray &text)
{
    const QByteArray body = text + char(ETX);
    return char(STX) + body + char(FrameCheck(body));
}

bool TCamelFiscalDM::OpenDevice()
{
    m_settings.Mode = 2;
    if (Settings().Params.size() < 12)
        return ComPort->IsOpen();
    // Closed first, so that new line settings take effect with a fresh open even when the port was
    // in use.
    ComPort->Close();
    ComPort->SetLineSettings(Settings().Params);
    for (int attempt = 1; attempt <= camelfiscal::openAttempts; ++attempt) {
        QString error;
        if (ComPort->Open(&error))
            break;
        TraceLine(QStringLiteral("OpenDevice"), ComPort->PortName() + QStringLiteral(": ") + error, 0);
        DelayTicks(camelfiscal::ticksBetweenOpenAttempts);
    }
    if (ComPort->IsOpen() && Settings().PortTrace != 0) {
        ComPort->TraceFile = PosTraceFileName(Settings().DeviceNumber, QStringLiteral(".TRC"));
        ComPort->SetTracing(true);
    }
    return ComPort->IsOpen();
}

bool TCamelFiscalDM::CloseDevice()
{
    // The base class closes down first, while the port is still open.
    T_PointOfSalesDM::CloseDevice();
    if (Settings().PortTrace != 0 && ComPort->Tracing()) {
        ComPort->DumpTrace();
        ComPort->SetTracing(false);
    }
    ComPort->Close();
    return true;
}

// Only gathers bytes; parsing and replying are left to the timer, so nothing is written from
// inside the port's own event. The count is an upper limit: reading stops as soon as the port has
// no more bytes.
void TCamelFiscalDM::ComPortTriggerAvail(qint64 count)
{
    LastContact = QDateTime::currentDateTime();
    for (qint64 i = 0; i < count; ++i) {
        quint8 byte = 0;
        if (!ComPort->ReadByte(byte))
            break;
        ReceiveBuffer.append(char(byte));
        ++BytesRead;
    }
    // Starting a running timer begins its interval again, so bytes that arrive close together are
    // parsed in one go.
    ProcessTimer.start();
}

void TCamelFiscalDM::ProcessTimerTimer()
{
    // Makes the repeating timer fire once per arrival; the next bytes start it again.
    ProcessTimer.stop();
    ProcessReceived();
}

// Takes at most one item from the buffer per call, so the caller repeats it until nothing complete
// is left. Control bytes in front of an STX are reported before the frame behind them.
int TCamelFiscalDM::ParseReceived()
{
    LastControl = 0;
    const qsizetype stx = ReceiveBuffer.indexOf(char(STX));
    const qsizetype leading = stx < 0 ? ReceiveBuffer.size() : stx;
    for (qsizetype i = 0; i < leading; ++i) {
        const auto byte = quint8(ReceiveBuffer.at(i));
        if (!camelfiscal::isControl(byte))
            continue;
        LastControl = byte;
        // A run of the same control byte counts once: ACK ACK ENQ gives one ACK now and the ENQ on
        // the next call.
        qsizetype end = i + 1;
        while (end < ReceiveBuffer.size() && quint8(ReceiveBuffer.at(end)) == byte)
            ++end;
        ReceiveBuffer.remove(0, end);
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(byte))), 2);
        return 4;
    }
    if (stx < 0) {
        ReceiveBuffer.clear();
        return 0;
    }
    ReceiveBuffer.remove(0, stx);
    const qsizetype etx = ReceiveBuffer.indexOf(char(ETX), 1);
    // The check byte after ETX must be there too. Until then the partial frame stays in the
    // buffer, and the next arrival completes it.
    if (etx < 0 || etx + 1 >= ReceiveBuffer.size())
        return 1;
    const QByteArray frame = ReceiveBuffer.left(etx + 2);
    // Removed before the check is tested, so a bad frame is gone from the buffer when the printer
    // repeats it.
    ReceiveBuffer.remove(0, etx + 2);
    TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(frame), 2);
    if (quint8(frame.back()) != FrameCheck(frame.mid(1, frame.size() - 2)))
        return 2;
    LastFrame = frame;
    // The same frame sent again (its ACK lost) is dropped with what stands before it.
    const qsizetype copy = ReceiveBuffer.indexOf(frame, 1);
    if (copy > 0)
        ReceiveBuffer.remove(0, copy + frame.size());
    return 3;
}

void TCamelFiscalDM::ProcessReceived()
{
    for (;;) {
        const int code = ParseReceived();
        if (code == 2) {
            // The NAK asks for the frame again. Bytes behind the bad frame stay in the buffer
            // until more arrive.
            writeControl(NAK);
            return;
        }
        if (code == 3) {
            // An answer frame counts as the acknowledgement, so the printer need not send an ACK
            // as well.
            Acknowledged = true;
            writeControl(ACK);
        } else if (code == 4) {
            if (LastControl == ENQ) {
                // Stays set from here on, since nothing in this class resets it. An ENQ does not
                // end the wait for the command itself.
                EnqSeen = true;
                writeControl(ACK);
            } else if (LastControl == ACK) {
                Acknowledged = true;
            } else if (LastControl == NAK) {
                // A NAK is only traced and counted; the repeat comes when the wait in sendFrame
                // runs out.
                if (OnTrace)
                    OnTrace(99, QStringLiteral("NACK"), 0, 0);
                ++CommCounters[0];
            }
        } else {
            return;
        }
    }
}

void TCamelFiscalDM::writeControl(quint8 byte)
{
    if (ComPort->WriteByte(byte))
        ++BytesWritten;
}

bool TCamelFiscalDM::sendFrame(const QByteArray &bytes)
{
    for (int transmission = 1; transmission <= camelfiscal::transmissions; ++transmission) {
        // Cleared before each write, so an acknowledgement that came earlier cannot pass for one
        // of this transmission.
        Acknowledged = false;
        const qint64 written = ComPort->Write(bytes);
        if (written > 0)
            BytesWritten += written;
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(bytes), 1);
        TTickTimer timer;
        NewTimer(timer, camelfiscal::acknowledgeTicks);
        while (!Acknowledged && !TimerExpired(timer))
            ComPort->ProcessEvents();
        if (Acknowledged)
            return true;
        TraceLine(QStringLiteral("SendOK(*)"), QStringLiteral("TimeOut"), 0);
        ++CommCounters[4];
    }
    return false;
}

bool TCamelFiscalDM::ExecuteCommand(const QByteArray &command)
{
    AnswerText.clear();
    if (!ComPort->IsOpen())
        return false;
    LastFrame.clear();
    if (!sendFrame(Frame(command)))
        return false;
    // Copied before the DC1 goes out, because a frame arriving during that second wait would
    // replace LastFrame. After a plain ACK the answer is empty.
    AnswerText = LastFrame;
    if (EnqSeen)
        return sendFrame(QByteArray(1, char(DC1)));
    return true;
}

QString TCamelFiscalDM::answerChars(int position, int count) const
{
    return QString::fromLatin1(AnswerText.mid(position - 1, count));
}

// Each step runs only if the one before it succeeded, so a base class failure sends nothing to the
// printer.
bool TCamelFiscalDM::StartDevice()
{
    return T_PointOfSalesDM::StartDevice() && ExecuteCommand(QByteArrayLiteral("o0111111"))
        && ExecuteCommand(QByteArrayLiteral("511111"));
}

bool TCamelFiscalDM::ReadDateTime()
{
    // The last field read is at positions 79 and 80, hence the minimum of 80 characters.
    if (!ExecuteCommand(QByteArrayLiteral("S1")) || AnswerText.size() < 80)
        return false;
    // Text that is no number reads as 0, which as day or month makes the date invalid, so the
    // stored time is kept.
    const auto number = [this](int position) { return answerChars(position, 2).toInt(); };
    const QDate date(2000 + number(79), number(77), number(75));
    const QTime time(number(68), number(70), number(72));
    // A date or time that does not form one leaves the stored one as it is.
    if (date.isValid() && time.isValid())
        DeviceDateTime = QDateTime(date, time);
    return true;
}

bool TCamelFiscalDM::ReadFiscalNumber()
{
    if (!ReadDateTime())
        return false;
    // Read from the answer ReadDateTime has just fetched; its 80 characters cover positions 56 to
    // 66.
    FiscalNumber = answerChars(56, 11);
    FirmwareVersion = QStringLiteral("v 1.00");
    return true;
}

bool TCamelFiscalDM::ReadFirmwareVersion()
{
    FirmwareVersion = QStringLiteral("v 1.00");
    return true;
}

bool TCamelFiscalDM::PrintXReport()
{
    // The hex escape ends at X, which is no hex digit, so the command is three bytes.
    return ExecuteCommand(QByteArrayLiteral("I\xE0X"));
}

bool TCamelFiscalDM::PrintZReport()
{
    return ExecuteCommand(QByteArrayLiteral("zz"));
}

bool TCamelFiscalDM::OpenDrawer()
{
    return ExecuteCommand(QByteArrayLiteral("w"));
}

bool TCamelFiscalDM::FeedPaper(qint32)
{
    return false;
}

bool TCamelFiscalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    if (kind == FiscalLineKind::Sale) {
        const QChar digit = ConvertVatLetter(line.VatCode.isEmpty() ? QChar() : line.VatCode.at(0), u'1');
        if (digit < u'1' || digit > u'8')
            return false;
        // The digits 1 to 8 give the command bytes 33 to 40; digit 3, for example, is sent as 35.
        QByteArray command(1, char(digit.digitValue() + 32));
        // A price of 1.25 is sent as 00000125 and a quantity of 2 as 00002000.
        command += QByteArray::number(RoundToScaledInteger(2, 100, line.Price)).rightJustified(8, '0');
        command += QByteArray::number(RoundToScaledInteger(3, 1000, line.Quantity)).rightJustified(8, '0');
        command += "01";
        // Converted first and cut afterwards, so the 40 counts bytes as sent; padding keeps the
        // command's length fixed.
        command += ConvertCodePage(line.Description, CodePageWindowsGreek).left(40).leftJustified(40, ' ');
        return ExecuteCommand(command);
    }
    if (kind == FiscalLineKind::Discount) {
        // The minus sign is part of the command, so the value's own sign is removed: both 2.5 and
        // -2.5 give q-00000250.
        const auto cents = qint64(std::trunc(std::abs(line.Value) * 100));
        return ExecuteCommand("q-" + QByteArray::number(cents).rightJustified(8, '0'));
    }
    return T_PointOfSalesDM::SendLine(kind, line);
}

bool TCamelFiscalDM::CloseReceiptCash()
{
    if (!ExecuteCommand(QByteArrayLiteral("S2")) || AnswerText.size() <= 34)
        return false;
    // Sends ten characters of the S2 answer back to the printer. The argument is built before the
    // call, so the clearing of AnswerText at the start of ExecuteCommand does not affect it.
    return ExecuteCommand("28" + AnswerText.mid(3, 10));
}

bool TCamelFiscalDM::CancelReceipt()
{
    return ExecuteCommand(QByteArrayLiteral("7"));
}

bool TCamelFiscalDM::PrintTextLine(const QString &text, quint8)
{
    // The text always takes 40 bytes, so the closing 1 stands at a fixed place; the style is not
    // used.
    return ExecuteCommand("81" + ConvertCodePage(text, CodePageWindowsGreek).left(40).leftJustified(40, ' ') + '1');
}
