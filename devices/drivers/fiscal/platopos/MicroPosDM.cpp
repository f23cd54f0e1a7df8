/*
 * Operates a cash register by sending it lines of key codes and waiting for the answer to each.
 * SendKeys writes a line and loops until takeReceived finds the end of the answer or the time runs
 * out; Execute adds error reporting on top, and the sales and report methods are built from such
 * lines. Waiting, Result, LastErrorNumber and ReceiveBuffer carry the state of the one exchange in
 * progress, so lines go out strictly one after the other.
 */
#include "MicroPosDM.h"

#include "PlatoPos210DM.h"

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <QDateTime>

#include <cmath>

namespace micropos {

// The glyph of a capital Greek letter without accent.
char glyphOf(char16_t capital)
{
    switch (capital) {
    case u'Α': return 'A';
    case u'Β': return 'B';
    case u'Γ': return char(0x85);
    case u'Δ': return char(0x86);
    case u'Ε': return 'E';
    case u'Ζ': return 'Z';
    case u'Η': return 'H';
    case u'Θ': return char(0x87);
    case u'Ι': return 'I';
    case u'Κ': return 'K';
    case u'Λ': return char(0x88);
    case u'Μ': return 'M';
    case u'Ν': return 'N';
    case u'Ξ': return char(0x89);
    case u'Ο': return 'O';
    case u'Π': return char(0x8A);
    case u'Ρ': return 'P';
    case u'Σ': return char(0x8E);
    case u'Τ': return 'T';
    case u'Υ': return 'Y';
    case u'Φ': return char(0x8B);
    case u'Χ': return 'X';
    case u'Ψ': return char(0x8C);
    case u'Ω': return char(0x8D);
    // 0 tells ToDevice that the character has no glyph here and must go through the code page
    // instead.
    default: return 0;
    }
}

const char16_t *microPosErrorText(qint32 code)
{
    switch (code) {
    case 50: case 52: case 54:
    case -2: return u"Πρόβλημα στην επικοινωνία με τo POS";
    case 51:
    case 53: return u"Λανθασμένες ρυθμίσεις της θύρας επικοινωνίας";
    case 57:
    case 69: return u"Λάθος εντολή";
    default: return u"Σφάλμα συστήματος POS:";
    }
}

QByteArray number(qint64 n) { return QByteArray::number(n); }

} // namespace micropos

using namespace micropos;

qint32 TMicroPosDM::WaitLimit = 1000;

TMicroPosDM::TMicroPosDM(QObject *parent) : T_PointOfSalesDM(parent), ComPort(std::make_unique<PosSerialPort>())
{
    ModelName = QStringLiteral("MICRO POS");
    m_settings.Mode = 2;
    DefaultParams = QByteArray::fromHex("0004020101");
    ComPort->TraceFile = QStringLiteral("APRO.TRC");
    // SendKeys also calls takeReceived itself; whichever comes first empties the port, and the
    // other finds nothing to do.
    ComPort->SetDataAvailable([this](qint64) { takeReceived(); });
}

TMicroPosDM::~TMicroPosDM() = default;

QByteArray TMicroPosDM::ToDevice(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        QChar base = c;
        // The first part of a decomposed letter is the letter without its accent, so Καφές becomes
        // 'K', 'A', 0x8B, 'E', 0x8E. The fallback below converts the original c, which keeps the
        // accent of a Latin letter.
        const QString parts = c.decomposition();
        if (!parts.isEmpty())
            base = parts.at(0);
        const char16_t capital = base.unicode() == u'ς' ? u'Σ' : base.toUpper().unicode();
        const char glyph = glyphOf(capital);
        if (glyph != 0)
            bytes += glyph;
        else
            bytes += ConvertCodePage(QString(c), CodePageWindowsGreek);
    }
    return bytes;
}

qint64 TMicroPosDM::KeyNumber(double value)
{
    // nearbyint rounds in the current mode: to the nearest, ties to even.
    return qint64(std::nearbyint(value));
}

void TMicroPosDM::takeReceived()
{
    quint8 byte = 0;
    while (ComPort->ReadByte(byte)) {
        ++BytesRead;
        // Bytes that arrive while no line is waiting are read and counted but dropped, so a late
        // answer does not get mixed into the next one.
        if (Waiting != 0)
            ReceiveBuffer += char(byte);
    }
    // The error line is read before the end mark is looked for, because the end mark copies
    // LastErrorNumber into Result. An answer with "DE 57", CR and then EOT CR gives 57; one
    // without a "DE" line keeps the 0 set by SendKeys and means success.
    const qsizetype de = ReceiveBuffer.indexOf("DE");
    if (de >= 0) {
        const qsizetype cr = ReceiveBuffer.indexOf(CR, de + 2);
        if (cr >= 0)
            LastErrorNumber = ReceiveBuffer.mid(de + 2, cr - de - 2).trimmed().toInt();
    }
    const qsizetype end = ReceiveBuffer.indexOf(QByteArray("\x04\r"));
    if (Result == 1 && end >= 0) {
        Result = LastErrorNumber;
        ReceiveBuffer.remove(0, end + 2);
    }
}

qint32 TMicroPosDM::SendKeys(const QByteArray &line)
{
    // Result 1 means that the answer is still pending. All of this is reset before the write, so
    // an answer that arrives at once is not wiped out.
    Waiting = 1;
    Result = 1;
    LastErrorNumber = 0;
    ReceiveBuffer.clear();
    const qint64 written = ComPort->Write(line);
    if (written > 0)
        BytesWritten += written;
    if (Settings().PortTrace != 0)
        TraceLine(QStringLiteral("SendKeys"), EscapeForTrace(line), 1);
    const qint64 start = TickClock().Milliseconds();
    while (Result == 1) {
        ComPort->ProcessEvents();
        takeReceived();
        // The time is checked after reading, so an answer that came in during this pass wins over
        // the timeout.
        if (Result == 1 && TickClock().Milliseconds() - start > WaitLimit)
            Result = -2;
    }
    Waiting = 0;
    return Result;
}

qint32 TMicroPosDM::Execute(const QByteArray &line)
{
    const qint32 r = SendKeys(line);
    LastError.Failed = 0;
    LastError.Code = 0;
    LastError.Text.clear();
    if (r == 0)
        return 0;
    LastError.Text = QString::fromUtf16(microPosErrorText(r)) + QStringLiteral(" [") + QString::number(r) + u']';
    LastError.Failed = 1;
    LastError.Code = r;
    if (OnErrorShown)
        OnErrorShown();
    // The clear key goes through SendKeys, not Execute, so its own outcome cannot replace the
    // error just reported. After a timeout it is left out, as waiting for a silent register would
    // take another WaitLimit.
    if (r != -2)
        SendKeys("KXCL\r");
    return r;
}

// Stops at the first line that fails; the lines before it have already been keyed in.
bool TMicroPosDM::executeAll(std::initializer_list<QByteArray> lines)
{
    for (const QByteArray &line : lines) {
        if (Execute(line) != 0)
            return false;
    }
    return true;
}

// A whole quantity takes one line, so 3 is sent as "KX3* ". A fraction takes two: 2.5 is sent as
// "KX2. " and then "KX50* ".
bool TMicroPosDM::SendQuantity(double quantity)
{
    if (quantity == 1.0)
        return true;
    const double whole = std::trunc(quantity);
    if (whole == quantity)
        return Execute("KX" + number(qint64(whole)) + "* \r") == 0;
    if (Execute("KX" + number(qint64(whole)) + ". \r") != 0)
        return false;
    // The hundredths always as two keys: 1.05 is keyed "05", not "5" (which the register reads as 1.5).
    const qint64 hundredths = KeyNumber(quantity * 100 - whole * 100);
    return Execute("KX" + QByteArray::number(hundredths).rightJustified(2, '0') + "* \r") == 0;
}

bool TMicroPosDM::OpenDevice()
{
    m_settings.Mode = 2;
    if (Settings().Params.size() <= 5)
        return false;
    return OpenOwnPort(*this, *ComPort, QStringLiteral("MicroPos.trc"));
}

bool TMicroPosDM::CloseDevice()
{
    CloseOwnPort(*this, *ComPort);
    return true;
}

bool TMicroPosDM::StartDevice() { return SendKeys("KXCL\r") == 0; }

bool TMicroPosDM::ReadDateTime()
{
    // The time is the computer's own; the register is not asked.
    DeviceDateTime = QDateTime::currentDateTime();
    return true;
}

bool TMicroPosDM::PrintXReport() { return Execute("KX0T1\r") == 0; }
bool TMicroPosDM::PrintZReport() { return Execute("KX021T1\r") == 0; }
bool TMicroPosDM::OpenDrawer() { return Execute("KXAC\r") == 0; }
bool TMicroPosDM::FeedPaper(qint32 lines) { return Execute(lines == 1 ? "KXRF\r" : "KXJF\r") == 0; }

bool TMicroPosDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    // Prices are keyed in hundredths: 1.20 in department 3 gives "KX120R3", directly followed by
    // the text of up to 24 characters.
    const QByteArray price = number(KeyNumber(line.Price * 100));
    const QByteArray department = number(line.Department);
    const QByteArray text = ToDevice(line.Description.left(24));
    switch (kind) {
    case FiscalLineKind::Sale:
        return SendQuantity(line.Quantity) && executeAll({"KX" + price + 'R' + department + text + CR});
    case FiscalLineKind::Refund:
        return executeAll({"KX- \r"}) && SendQuantity(line.Quantity)
            && executeAll({"KR" + price + 'R' + department + text + CR});
    case FiscalLineKind::Void:
        return SendQuantity(line.Quantity) && executeAll({"KX" + price + "VO\r", "KXR" + department + CR});
    case FiscalLineKind::Discount:
        return executeAll({"KX- \r", "KX" + number(KeyNumber(line.Value * 100)) + "GE\r"});
    case FiscalLineKind::Markup:
        return executeAll({"KX" + number(KeyNumber(std::fabs(line.Value) * 100)) + "GE\r"});
    default: return T_PointOfSalesDM::SendLine(kind, line);
    }
}

bool TMicroPosDM::Subtotal(double) { return executeAll({"KXST\r", "KXST\r"}); }

bool TMicroPosDM::EndReceipt()
{
    // The limit is shared, so it is put back before returning, whether or not the receipt ended.
    WaitLimit = 5000;
    const bool ended = Execute("KXT1\r") == 0;
    WaitLimit = 1000;
    return ended;
}

bool TMicroPosDM::CloseReceiptCash() { return EndReceipt(); }

bool TMicroPosDM::CancelReceipt() { return false; }
