/*
 * Drives a fiscal receipt printer over a serial port with framed commands, and its customer
 * display through the same link. A command passes through WriteCommand, which first reads the
 * printer's status and then sends the frame and waits for its acknowledgement; a query leaves its
 * reply in Link.ReceiveBuffer for the caller to take apart. TPlatoPosLink carries one exchange at
 * a time, with WaitMode as the state shared between the sending loop and the receiving handler.
 * The driver adds up sales and payments itself as the printer accepts them, and takes the printed
 * totals from those sums. OpenOwnPort and CloseOwnPort also serve the Micro POS driver.
 */
#include "PlatoPos210DM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/text/ticktimer.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <cmath>

namespace platopos210 {

// The letters the printer knows, position by position with their bytes.
const QString &letters()
{
    // The order here must match letterBytes() position by position, as both conversions use the
    // index in one list to read the other. Adding a letter means adding its byte at the same
    // place.
    static const QString list = QStringLiteral(
        "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψωΆΈΉΊΌΎΏάέήίόύώΪΫϊϋ");
    return list;
}

const QByteArray &letterBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        for (int c = 0x80; c <= 0x97; ++c) // Α-Ω
            b += char(c);
        for (int c = 0x98; c <= 0xAF; ++c) // α-ψ with σ ς
            b += char(c);
        b += char(0xE0); // ω
        // Accented letters share the byte of their plain letter: Ά has 0x80 like Α. FromDevice
        // takes the first match, so 0x80 is read back as Α and accents do not survive a round
        // trip.
        b += QByteArray::fromHex("808486888e9397" "989c9ea0a6ace0" "8893" "a0ac");
        return b;
    }();
    return bytes;
}

const char16_t *platoPosErrorText(qint32 code)
{
    switch (code) {
    case 17: return u"Πρόβλημα στη cpu του εκτύπωτη";
    case 18: return u"Πρόβλημα στη μνημη CMOS ram του εκτύπωτη";
    case 19: return u"Πρόβλημα στη μνημη EPROM του εκτύπωτη";
    case 20: return u"Πρόβλημα στη μπαταρία του εκτύπωτη";
    case 21: return u"Πρόβλημα στη μνημη ram του εκτύπωτη";
    case 22: return u"Πρόβλημα στο ρολόι του εκτύπωτη";
    case 24: return u"Ο εκτυπωτής είναι σε κατάσταση service";
    case 25:
    case 49: return u"Ο εκτυπωτής δεν ανταποκρίνεται (PRINTER OFFLINE). Ελέγξτε το χαρτί.";
    case 33: case 34: case 37: case 39: case 40: case 41:
    case 42: return u"Σφάλμα στη φορολογική μνήμη";
    case 38: return u"Πληρότητα φορολογικής μνήμης";
    case 66: return u"Πρόβλημα στην επικοινωνία με την οθόνη";
    case 97: return u"Δεν επιτρέπεται αλλαγή ημερομηνίας / ώρας (clock jumper)";
    case 114: return u"Η τιμή υπερβαίνει το επιτρεπτό όριο";
    case 115: return u"Δεν συμφωνεί το ΦΠΑ(%) με αυτό του τμήματος";
    case 119: return u"Μηδενική αξία πώλησης";
    case 129:
    case 131: return u"Πρόβλημα στο κλείσιμο της απόδειξης. Κάντε ακύρωση";
    case -1:
    case -2: return u"Πρόβλημα στην επικοινωνία με τo POS";
    // An unknown code has no words of its own; ReadStatusCode still adds the number in brackets.
    default: return u"";
    }
}

QByteArray sep1() { return QByteArray("\x1b\xb1", 2); }
QByteArray sep2() { return QByteArray("\x1b\xb2", 2); }

} // namespace platopos210

using namespace platopos210;

TPlatoPos210DM::TPlatoPos210DM(QObject *parent)
    : T_PointOfSalesDM(parent), ComPort(std::make_unique<PosSerialPort>())
{
    ModelName = QStringLiteral("PLATO POS 210");
    m_settings.Mode = 2;
    PrintWidth = 30;
    DefaultParams = QByteArray::fromHex("0006000101");
    ComPort->TraceFile = QStringLiteral("APRO.TRC");
    ComPort->SetDataAvailable([this](qint64) { Link.TakeReceived(); });
}

TPlatoPos210DM::~TPlatoPos210DM() = default;

TPlatoPos950DM::TPlatoPos950DM(QObject *parent) : TPlatoPos210DM(parent)
{
    ModelName = QStringLiteral("PLATO FP950G POS");
}

QByteArray TPlatoPos210DM::ToDevice(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const qsizetype place = letters().indexOf(c);
        if (place >= 0)
            bytes += letterBytes().at(place);
        else
            bytes += ConvertCodePage(QString(c), CodePageWindowsGreek);
    }
    return bytes;
}

QString TPlatoPos210DM::FromDevice(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const qsizetype place = letterBytes().indexOf(b);
        text += place >= 0 ? QString(letters().at(place)) : ConvertCodePage(QByteArray(1, b), CodePageWindowsGreek);
    }
    return text;
}

QByteArray TPlatoPos210DM::FormatAmount(double amount)
{
    return QByteArray::number(RoundAmount(amount), 'f', 2).replace(',', '.');
}

// Letters and digits count by position, not by shape: "2", "b" and "β" give 'B', and the Greek Γ,
// third in its alphabet, gives 'C'. Anything else, an empty text included, is also 'C'.
char TPlatoPos210DM::VatCode(const QString &vatLetter)
{
    if (vatLetter.isEmpty())
        return 'C';
    const QChar c = vatLetter.at(0);
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'E')
        return char(u);
    if (u >= u'a' && u <= u'e')
        return char(u - u'a' + 'A');
    if (u >= u'1' && u <= u'5')
        return char(u - u'1' + 'A');
    if (u >= u'Α' && u <= u'Ε')
        return char(u - u'Α' + 'A');
    if (u >= u'α' && u <= u'ε')
        return char(u - u'α' + 'A');
    return 'C';
}

QByteArray TPlatoPos210DM::Command(const QByteArray &body)
{
    return QByteArray("\x1b\xb0", 2) + body + QByteArray("\x1b\xb3", 2);
}

void TPlatoPosLink::TakeReceived()
{
    quint8 byte = 0;
    bool any = false;
    while (m_port.ReadByte(byte)) {
        ReceiveBuffer += char(byte);
        ++BytesRead;
        any = true;
    }
    // Without new bytes there is nothing to decide, and the buffer may still be empty when its
    // first byte is looked at below.
    if (!any)
        return;
    if (WaitMode == WaitAck) {
        // The first bytes to arrive settle an acknowledgement. Under SureOneRules a leading NAK is
        // a refusal whatever follows it; otherwise the NAK must be the only byte received. Any
        // other answer counts as accepted.
        const bool refused = SureOneRules ? quint8(ReceiveBuffer.at(0)) == NAK
                                          : ReceiveBuffer.size() == 1 && quint8(ReceiveBuffer.at(0)) == NAK;
        WaitMode = refused ? -1 : 0;
    } else {
        // Restarts the reply timeout with new bytes, so a long reply is cut off for silence and
        // not for its total length.
        LastByteTime = TickClock().Milliseconds();
    }
}

qint32 TPlatoPosLink::SendFrame(qint32 mode, const QByteArray &bytes)
{
    // ProcessEvents below can run other code that wants to send while an exchange is open; that
    // call gets -3 and leaves the running one alone. The other results are 0 for done, -1 for
    // refused and -2 for no answer in time.
    if (WaitMode != 0)
        return -3;
    ReceiveBuffer.clear();
    WaitMode = mode;
    const qint64 start = TickClock().Milliseconds();
    // Holds the frame back until the printer signals that it is ready. If that takes longer than
    // WaitLimit, nothing is sent and WaitMode is freed for the next call.
    while (HoldWhileDsrLow && !m_port.DsrReady()) {
        if (TickClock().Milliseconds() - start > WaitLimit) {
            WaitMode = 0;
            return -2;
        }
        m_port.WaitForInput(5);
    }
    const qint64 written = m_port.Write(bytes);
    if (written > 0)
        BytesWritten += written;
    const qint64 sent = TickClock().Milliseconds();
    LastByteTime = sent;
    while (WaitMode > 0) {
        m_port.ProcessEvents();
        TakeReceived();
        const qint64 now = TickClock().Milliseconds();
        if (WaitMode == WaitReply) {
            // A reply starts with ESC r; bytes before that are noise and are dropped so that the
            // offsets below hold.
            const qsizetype head = ReceiveBuffer.indexOf("\x1br");
            if (head > 0)
                ReceiveBuffer.remove(0, head);
            // Two bytes after the head give the length of the rest, high byte first, and the head
            // itself takes 4. A length of 00 02 therefore means 6 bytes in all, the size
            // ReadStatusCode expects.
            const qsizetype length = ReceiveBuffer.size() > 3 && head >= 0
                ? quint8(ReceiveBuffer.at(2)) * 256 + quint8(ReceiveBuffer.at(3)) + 4
                : -1;
            if (length >= 0 && (SureOneRules ? ReceiveBuffer.size() >= length : ReceiveBuffer.size() == length))
                WaitMode = 0;
            else if (now - LastByteTime > WaitLimit)
                WaitMode = -2;
        } else if (WaitMode == WaitAck && now - sent > WaitLimit) {
            WaitMode = -2;
        }
    }
    // WaitMode must go back to 0 on every way out, or each later call would be turned away with
    // -3.
    const qint32 result = WaitMode;
    WaitMode = 0;
    return result;
}

qint32 TPlatoPos210DM::ReadStatusCode()
{
    qint32 r = Query(QByteArray("\x1b+\t"));
    if (r == 0) {
        if (Link.ReceiveBuffer.size() != 6) {
            r = -1;
        } else {
            // Bit 0x10 decides how the others are read. When it is clear, 0x04 just warns that the
            // paper is running out and the code stays as it is; when it is set, 0x08 replaces the
            // code with 25, the offline error.
            const quint8 s = quint8(Link.ReceiveBuffer.at(4));
            r = quint8(Link.ReceiveBuffer.at(5));
            if ((s & 0x10) == 0 && (s & 0x04) != 0)
                ShowMessageKind(QStringLiteral("Τέλος χαρτιού"), QString(), MessageIcon::Warning);
            if ((s & 0x10) != 0 && (s & 0x08) != 0)
                r = 25;
        }
    }
    LastError.Failed = 0;
    LastError.Code = 0;
    LastError.Text.clear();
    // 87 is handed back to the caller without being recorded as an error.
    if (r == 0 || r == 87)
        return r;
    // The number in the brackets is hexadecimal: code 25 is shown as [19].
    LastError.Text = QString::fromUtf16(platoPosErrorText(r)) + QStringLiteral(" [")
        + QString::number(quint32(r), 16).toUpper().rightJustified(2, u'0') + u']';
    LastError.Failed = 1;
    LastError.Code = r;
    if (OnErrorShown)
        OnErrorShown();
    return r;
}

// Asking for the status first keeps a command from being sent to a printer that already reports an
// error. A refusal carries no reason of its own, so the status is read again to get the printer's
// code.
qint32 TPlatoPos210DM::WriteCommand(const QByteArray &body)
{
    qint32 r = ReadStatusCode();
    if (r != 0)
        return r;
    r = SendFrame(WaitAck, Command(body));
    return r == -1 ? ReadStatusCode() : r;
}

bool TPlatoPos210DM::ReadState()
{
    if (Query(QByteArray("\x1b+\n")) != 0)
        return false;
    const QByteArray &reply = Link.ReceiveBuffer;
    // The receipt number takes the last 6 of these 24 bytes, so a shorter reply cannot be taken
    // apart.
    if (reply.size() < 24)
        return false;
    // A receipt number that is not a decimal number makes the read fail.
    bool numeric = false;
    const QByteArray numberBytes = reply.mid(18, 6);
    const qint32 n = numberBytes.trimmed().toInt(&numeric);
    if (!numeric)
        return false;
    ReceiptOpen = (quint8(reply.at(4)) & 0x08) != 0 ? 1 : 0;
    LastReceiptNo = QString::number(n);
    // While a receipt is open the number already belongs to it; otherwise the next one follows.
    // With 41 read, the next number is 41 when open and 42 when closed.
    NextReceiptNo = QString::number(ReceiptOpen != 0 ? n : n + 1);
    QByteArray date = reply.mid(12, 6);
    // ':' is the character after '9', so it stands where the tens of the year have run past 9; it
    // is turned back into '0' to make the year readable.
    if (date.at(4) == ':')
        date[4] = '0';
    // The time arrives in reverse order, hours at 10 and minutes at 8, and the two digits of the
    // seconds are swapped as well: "54" at position 6 means 45 seconds.
    const QString text = QString::fromLatin1(date.mid(0, 2) + '/' + date.mid(2, 2) + '/' + date.mid(4, 2) + ' '
                                             + reply.mid(10, 2) + ':' + reply.mid(8, 2) + ':' + reply.mid(7, 1)
                                             + reply.mid(6, 1));
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm:ss"));
    // Qt reads a two-digit year as 19xx, so 24 becomes 1924 and is moved to 2024. A date that
    // cannot be read is replaced by the computer's clock and does not make the read fail.
    if (parsed.isValid() && parsed.date().year() < 2000)
        parsed = parsed.addYears(100);
    DeviceDateTime = parsed.isValid() ? parsed : QDateTime::currentDateTime();
    return true;
}

bool OpenOwnPort(T_PointOfSalesDM &driver, PosSerialPort &port, const QString &traceFile)
{
    // Closing first lets a driver be opened again with changed settings. The port is tried up to
    // three times with a pause after a failure, and each failure is traced.
    port.Close();
    port.SetLineSettings(driver.Settings().Params);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QString error;
        if (port.Open(&error)) {
            if (driver.Settings().PortTrace != 0) {
                port.TraceFile = traceFile;
                port.SetTracing(true);
            }
            port.SetDtr(true);
            port.SetRts(true);
            return true;
        }
        driver.TraceLine(QStringLiteral("OpenDevice"), port.PortName() + QStringLiteral(": ") + error, 0);
        DelayTicks(9);
    }
    return false;
}

void CloseOwnPort(T_PointOfSalesDM &driver, PosSerialPort &port)
{
    if (driver.Settings().PortTrace != 0 && port.Tracing()) {
        port.DumpTrace();
        port.SetTracing(false);
    }
    port.Close();
}

bool TPlatoPos210DM::OpenDevice()
{
    m_settings.Mode = 2;
    // The five default bytes are not enough: the station supplies the full settings.
    if (Settings().Params.size() <= 5)
        return false;
    if (!OpenOwnPort(*this, *ComPort, PosTraceFileName(Settings().DeviceNumber, QStringLiteral(".TRC"))))
        return false;
    // The display is created at the first opening and kept, so opening the device again does not
    // replace one already connected.
    if (!Displays[0]) {
        Displays[0] = std::make_unique<TPlatoPos950DisplayDM>();
        Displays[0]->Connect(this, QByteArray());
    }
    return true;
}

bool TPlatoPos210DM::CloseDevice()
{
    CloseOwnPort(*this, *ComPort);
    return true;
}

bool TPlatoPos210DM::ReadDateTime() { return ReadState(); }
bool TPlatoPos210DM::ReadReceiptNumbers() { return ReadState(); }
bool TPlatoPos210DM::ReadDateAndNumbers() { return ReadState(); }

bool TPlatoPos210DM::ReadFirmwareVersion()
{
    if (Query(Command("LA")) != 0)
        return false;
    if (Link.ReceiveBuffer.size() > 8)
        FirmwareVersion = QStringLiteral("%1.%2").arg(quint8(Link.ReceiveBuffer.at(6))).arg(quint8(Link.ReceiveBuffer.at(8)));
    return true;
}

bool TPlatoPos210DM::ReadFiscalNumber()
{
    if (Query(Command("LO")) != 0) {
        // Cleared on failure so that a number read earlier is not taken for the present one.
        FiscalNumber.clear();
        return false;
    }
    FiscalNumber = FromDevice(Link.ReceiveBuffer.mid(4, 10));
    return true;
}

bool TPlatoPos210DM::PrintXReport() { return WriteCommand("O") == 0; }
bool TPlatoPos210DM::PrintZReport() { return WriteCommand("B") == 0; }
bool TPlatoPos210DM::OpenDrawer() { return WriteCommand("X00") == 0; }

bool TPlatoPos210DM::ProgramHeaderBlock()
{
    QByteArray body("A");
    // All six lines go in a single command, each ended by CR LF and cut to 30 characters. Styles
    // above 1 put a byte in front, one less than the style, so style 2 sends 1 and style 1 sends
    // none.
    for (int n = 1; n <= 6; ++n) {
        const TPosLine line = HeaderLines.GetLine(n, true, 2);
        if (line.Style > 1)
            body += char(line.Style - 1);
        body += ToDevice(line.Text.left(30)) + "\r\n";
    }
    return WriteCommand(body) == 0;
}

bool TPlatoPos210DM::OpenReceipt(const QString &, const QString &, const QString &)
{
    const bool done = WriteCommand("C") == 0;
    SalesTotal = 0;
    PaymentsTotal = 0;
    return done;
}

bool TPlatoPos210DM::PrintTextLine(const QString &text, quint8 style)
{
    QByteArray body("S");
    if (style >= 1 && style <= 4)
        body += char(style - 1);
    // The larger styles fit fewer characters on the paper, so the text is cut to the width of its
    // style: 33 for style 2, 16 for styles 3 and 4, and 40 otherwise.
    const int width = style == 2 ? 33 : (style == 3 || style == 4) ? 16 : 40;
    body += ToDevice(text.left(width));
    return WriteCommand(body) == 0;
}

bool TPlatoPos210DM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale: {
        const QByteArray body = "D" + ToDevice(line.Description.left(27)) + '\0' + ToDevice(line.QuantityText)
            + sep1() + 'a' + FormatAmount(line.Value) + sep2() + VatCode(line.VatCode);
        // The total grows only once the printer has accepted the line, so a refused sale does not
        // count. It adds the same rounded amount that was sent.
        if (WriteCommand(body) != 0)
            return false;
        SalesTotal += RoundAmount(line.Value);
        return true;
    }
    case FiscalLineKind::Refund: return printAdjustment('R', line);
    case FiscalLineKind::Void: return printAdjustment('A', line);
    case FiscalLineKind::Discount: return printAdjustment('S', line);
    default: return T_PointOfSalesDM::SendLine(kind, line);
    }
}

bool TPlatoPos210DM::printAdjustment(char kind, const TFiscCmdRec &line)
{
    const QByteArray body = "d" + ToDevice(line.Description.left(27)) + '\0' + 'a' + sep1() + kind
        + FormatAmount(std::fabs(line.Value)) + sep2() + VatCode(line.VatCode);
    if (WriteCommand(body) != 0)
        return false;
    // The sign of the value does not matter: refunds, voids and discounts of 2 or -2 all take 2
    // off the total.
    SalesTotal -= RoundAmount(std::fabs(line.Value));
    return true;
}

bool TPlatoPos210DM::PrintTotal(const QString &, double)
{
    // The amount passed in is ignored; the sum of the accepted lines is sent instead.
    return WriteCommand("T" + sep1() + 'a' + FormatAmount(SalesTotal)) == 0;
}

bool TPlatoPos210DM::Subtotal(double) { return WriteCommand("Q" + sep1() + FormatAmount(SalesTotal)) == 0; }

bool TPlatoPos210DM::Payment(const QString &name, qint32, qint32, const QString &, const QString &, bool,
                             double amount)
{
    if (WriteCommand("R" + ToDevice(name.left(27)) + sep1() + 'a' + FormatAmount(amount)) != 0)
        return false;
    PaymentsTotal += RoundAmount(amount);
    return true;
}

bool TPlatoPos210DM::EndReceipt() { return WriteCommand("E") == 0; }

bool TPlatoPos210DM::CloseReceiptCash()
{
    // Cash is added just for the rest of a part payment: with sales of 10 and 4 paid, ΜΕΤΡΗΤΑ is
    // sent for 6. With no payment at all the receipt is ended directly. If the cash payment fails,
    // the receipt is not ended.
    if (PaymentsTotal != 0 && PaymentsTotal < SalesTotal
        && !Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 0, 0, QString(), QString(), true, SalesTotal - PaymentsTotal))
        return false;
    return EndReceipt();
}

bool TPlatoPos210DM::CancelReceipt() { return WriteCommand("T" + sep1() + 'c') == 0; }

bool TPlatoPos210DM::DisplayText(int line, const QString &text)
{
    const QByteArray body = "G" + sep1() + char(line + 47) + ToDevice(text.left(20).leftJustified(20, u' '));
    // Sent without the status query of WriteCommand; the status is read only after a refusal.
    const qint32 r = SendFrame(WaitAck, Command(body));
    if (r == -1)
        return ReadStatusCode() == 0;
    return r == 0;
}

TPlatoPos950DisplayDM::TPlatoPos950DisplayDM(QObject *parent) : T_CustomerDisplayDM(parent) {}

bool TPlatoPos950DisplayDM::WriteLine(int line, QString &text, int mode)
{
    // The base class receives the text by reference, so the printer gets it as the base leaves it.
    // Its result counts only when no driver is connected.
    const bool written = T_CustomerDisplayDM::WriteLine(line, text, mode);
    if (Driver == nullptr)
        return written;
    return Driver->DisplayText(line, text);
}
