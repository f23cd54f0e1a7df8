/*
 * Turns the bytes of two serial scanner models into codes for OnScannerCode and reads a scale
 * through the second one's port. The generic scanner only buffers in the port's data event; a 1 ms
 * timer then cuts codes from the buffer, so that silence can end a code too. The Datalogic scanner
 * cuts at LF within the data event itself, and while a weight is being asked for, that handler is
 * taken off the port. The scale object has no port of its own and works only through its scanner.
 */
#include "Scanners.h"

#include "CheckoutScales.h"
#include "PeripheralPort.h"

#include <core/text/ticktimer.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/serial/PosSerialPort.h>

#include <QCoreApplication>

#include <exception>

namespace ScannersText {

// How long a code waits for its terminator.
constexpr qint64 TerminatorWaitMs = 2000;
// The wait of the Datalogic weight answer, in ticks of 55 ms.
constexpr qint64 WeightAnswerTicks = 18;

QString ScaleTr(const char *text)
{
    return QCoreApplication::translate("TDatalogicCashScaleDM", text);
}

// The scanners' default descriptor: COM1, 9600, no parity, 8 data bits, 1 stop
// bit, model 1, CR with n = 0, no options.
QByteArray DefaultScannerDescriptor()
{
    // The length is given because the bytes include zeros: read as a plain C string, the
    // descriptor would end at its first byte.
    return QByteArray("\x00\x06\x00\x01\x01\x01\x00\x00", 8);
}

// Takes the bytes the port has ready (at most count) as characters.
QString ReadReady(PosSerialPort &port, qint64 count)
{
    QString text;
    quint8 byte = 0;
    // Stops at the first failed read, so a count larger than what is there just gives a shorter
    // text.
    for (qint64 n = 0; n < count && port.ReadByte(byte); ++n)
        text += QChar(byte);
    return text;
}

// Closes a scanner's port and lets pending events run; false when closing raised.
bool CloseLettingEventsRun(PosSerialPort &port)
{
    try {
        port.Close();
        QCoreApplication::processEvents();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace ScannersText

using namespace ScannersText;

TGenericScanerDM::TGenericScanerDM(QObject *parent) : T_ScanerDM(parent), ComPort(new PosSerialPort(this))
{
    DefaultParams = DefaultScannerDescriptor();
    ProcessTimer.setInterval(1);
    connect(&ProcessTimer, &QTimer::timeout, this, &TGenericScanerDM::ProcessTimerTimer);
    ComPort->SetDataAvailable([this](qint64 count) { ComPortTriggerAvail(count); });
}

TGenericScanerDM::~TGenericScanerDM() = default;

bool TGenericScanerDM::OpenScanner()
{
    if (Params.size() < 8)
        return false;
    Descriptor = Params.left(8);
    const quint8 modeByte = quint8(Descriptor.at(6));
    static const QString terminators[] = {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                                          QStringLiteral("\t"), QString(QChar(0))};
    // The low four bits choose the terminator, the high four the pause: 0x2F gives mode 5 and
    // GapFactor 3. Values 5 to 14 match neither branch and leave the current terminator in force.
    const int low = modeByte & 0x0f;
    if (low <= 4) {
        TerminatorMode = quint8(low);
        Terminator = terminators[low];
    } else if (low == 15) {
        TerminatorMode = 5;
        Terminator.clear();
    }
    GapFactor = (modeByte >> 4) + 1;
    Options = quint8(Descriptor.at(7));
    return OpenDescriptorPort(*ComPort, Descriptor);
}

bool TGenericScanerDM::CloseScanner()
{
    return CloseLettingEventsRun(*ComPort);
}

void TGenericScanerDM::ComPortTriggerAvail(qint64 count)
{
    InputBuffer += ReadReady(*ComPort, count);
    // Each arrival restarts the wait, so both time-outs count from the newest bytes.
    LastCharMs = TickClock().Milliseconds();
    ProcessTimer.start();
}

int TGenericScanerDM::ExtractCode()
{
    if (InputBuffer.isEmpty())
        return NothingBuffered;
    const qint64 now = TickClock().Milliseconds();
    // Silence is the only terminator in this mode: GapFactor 3 means 7 ticks, 385 ms at 55 ms a
    // tick, without a new character.
    if (TerminatorMode == 5) {
        if (now < LastCharMs + (GapFactor + 4) * TickMilliseconds)
            return Wait;
    } else {
        const qsizetype p = InputBuffer.indexOf(Terminator);
        if (p >= 0) {
            // LastFrame keeps the terminator, LastCode does not. With CR as terminator, "123\r456"
            // gives the code 123 and leaves 456 buffered for the next call.
            LastFrame = InputBuffer.left(p + Terminator.size());
            LastCode = InputBuffer.left(p);
            InputBuffer.remove(0, LastFrame.size());
            return CodeReady;
        }
        if (now < LastCharMs + TerminatorWaitMs)
            return Wait;
    }
    // Reached once the wait is over: whatever is buffered becomes the code, with no terminator to
    // cut off.
    LastFrame = InputBuffer;
    LastCode = InputBuffer;
    InputBuffer.clear();
    return CodeReady;
}

void TGenericScanerDM::DeliverCode(int result)
{
    if (result != CodeReady)
        return;
    // The option's cut is made on a copy, so LastCode keeps the code as it was read.
    QString code = LastCode;
    if (Options & 1)
        code.remove(0, 1);
    if (OnScannerCode)
        OnScannerCode(code);
}

void TGenericScanerDM::ProcessTimerTimer()
{
    if (InputBuffer.isEmpty()) {
        ProcessTimer.stop();
    } else if (!m_busy) {
        // A code's receiver may let events run and so bring the next tick in here while codes are
        // still being delivered. The flag makes that tick leave the buffer alone, so codes go out
        // one at a time and in order.
        m_busy = true;
        int result = NothingBuffered;
        do {
            result = ExtractCode();
            DeliverCode(result);
        } while (result == CodeReady);
        m_busy = false;
    }
    QCoreApplication::processEvents();
}

TDatalogicScannerDM::TDatalogicScannerDM(QObject *parent) : T_ScanerDM(parent), ComPort(new PosSerialPort(this))
{
    DefaultParams = DefaultScannerDescriptor();
    ComPort->SetDataAvailable([this](qint64 count) { ComPortTriggerAvail(count); });
}

bool TDatalogicScannerDM::OpenScanner()
{
    if (Params.size() < 8)
        return false;
    PortDescriptor = Params.left(8);
    if (!OpenDescriptorPort(*ComPort, PortDescriptor))
        return false;
    return ComPort->WriteByte('E');
}

bool TDatalogicScannerDM::CloseScanner()
{
    return CloseLettingEventsRun(*ComPort);
}

void TDatalogicScannerDM::ComPortTriggerAvail(qint64 count)
{
    quint8 byte = 0;
    for (qint64 n = 0; n < count; ++n) {
        if (!ComPort->ReadByte(byte))
            continue;
        if (byte != '\n') {
            CodeBuffer += QChar(byte);
            continue;
        }
        // Trimming removes a CR left before the LF: "ABC4001\r" gives 4001. A line of three
        // characters or fewer gives an empty code.
        if (OnScannerCode)
            OnScannerCode(CodeBuffer.trimmed().mid(3));
        CodeBuffer.clear();
    }
}

void TDatalogicScannerDM::RequestWeight(QString &weight)
{
    weight.clear();
    CodeBuffer.clear();
    const PosSerialPort::DataAvailableHandler handler = ComPort->DataAvailable();
    // With the handler in place, the event processing below could hand the answer to
    // ComPortTriggerAvail, which would take it for scanned text. The handler must be back before
    // this returns, or no further scan is delivered.
    ComPort->SetDataAvailable({});
    // Bytes waiting from before the request would otherwise be read as its answer.
    ComPort->FlushInput();
    ComPort->Write(QByteArrayLiteral("S11\r\n"));
    TTickTimer timer;
    NewTimer(timer, WeightAnswerTicks);
    QString reply;
    quint8 byte = 0;
    bool complete = false;
    while (!complete && !TimerExpired(timer)) {
        ComPort->ProcessEvents();
        while (ComPort->ReadByte(byte)) {
            reply += QChar(byte);
            if (byte == '\r') {
                complete = true;
                break;
            }
        }
    }
    // An answer "S1101250\r" gives "01250", which ReadWeight turns from 1250 grams into 1.25.
    if (!reply.isEmpty())
        weight = reply.trimmed().mid(3, 5);
    ComPort->SetDataAvailable(handler);
}

TDatalogicCashScaleDM::TDatalogicCashScaleDM(TDatalogicScannerDM *scanner, QObject *parent)
    : T_CashScaleDM(parent), m_scanner(scanner)
{
}

bool TDatalogicCashScaleDM::OpenScale()
{
    return true;
}

bool TDatalogicCashScaleDM::CloseScale()
{
    return true;
}

bool TDatalogicCashScaleDM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    // Set before asking, since a missing scanner and a missing answer both return with this
    // message.
    message = ScaleTr("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ");
    QString text;
    if (m_scanner)
        m_scanner->RequestWeight(text);
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double grams = ParseWeight(text, &ok);
    if (!ok) {
        message = ScaleTr("Σφάλμα στη ζύγιση");
        return false;
    }
    weight = grams / 1000.0;
    return true;
}

void RegisterScannerDrivers(TPeripheralRegistry &registry)
{
    registry.Scanners[1] = [](T_PointOfSalesDM &) { return std::make_unique<TGenericScanerDM>(); };
    registry.Scanners[2] = [](T_PointOfSalesDM &) { return std::make_unique<TDatalogicScannerDM>(); };
    // The cast gives null for a scanner of another model; ReadWeight then returns false, just as
    // it does after the scanner has been destroyed.
    registry.DatalogicScale = [](T_PointOfSalesDM &, T_ScanerDM &scanner) {
        return std::make_unique<TDatalogicCashScaleDM>(qobject_cast<TDatalogicScannerDM *>(&scanner));
    };
}
