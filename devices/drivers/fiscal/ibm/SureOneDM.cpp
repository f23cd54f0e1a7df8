/*
 * Drives a SureOne POS over a serial port. Frame builds a command, and WriteCommand sends it and
 * asks the device for the reason when the exchange returns -1. Questions go through Query, which
 * leaves the answer in Link.ReceiveBuffer, so it has to be read or copied before the next
 * exchange. A receipt runs from OpenReceipt through its lines, PrintTotal and Payment to
 * EndReceipt, while CloseReceiptCash reads the device's flags and does whatever steps remain.
 * OpenDevice has to come first, since it opens the port and creates the display.
 */
#include "SureOneDM.h"

#include "devices/drivers/fiscal/platopos/PlatoPos210DM.h"
#include "devices/drivers/peripherals/CustomerDisplays.h"
#include "devices/fiscal/PosFormat.h"

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <QDateTime>

#include <cmath>

namespace sureone {

// Codes without an entry give an empty text, not null; reportCode still adds the number, so the
// message is not blank.
const char16_t *sureOneErrorText(qint32 code)
{
    switch (code) {
    case 8: return u"Η ενέργεια δεν μπορεί να πραγματοποιηθεί";
    case 53: return u"Ελέξτε τον εκτυπωτή";
    case 84: return u"Πρόβλημα στο κλείσιμο της απόδειξης. Κάντε ακύρωση ή κλείσιμο ανοιχτής απόδειξης";
    case 94: case 95: case 240:
    case 241: return u"Τέλος χαρτιού";
    case 96:
    case 242: return u"Το κάλυμμα του εκτυπωτή είναι ανοιχτό";
    case -1:
    case -2: return u"Πρόβλημα στην επικοινωνία με τo POS";
    default: return u"";
    }
}

// The pieces between the ';' of a reply: piece 1 lies between the first and the second.
QByteArray sureOnePiece(const QByteArray &reply, int n)
{
    const QList<QByteArray> pieces = reply.split(';');
    // The piece after the last ';' is not returned, as nothing closes it: of "a;b;c", piece 1 is
    // "b" and piece 2 is empty.
    return n < pieces.size() - 1 ? pieces.at(n) : QByteArray();
}

} // namespace sureone

// Static, so a change affects every instance. EndReceipt raises it for a while, and SendFrame
// copies it into Link before each exchange.
qint32 TIBMSureOneDM::WaitLimit = 2000;

TIBMSureOneDM::TIBMSureOneDM(QObject *parent) : T_PointOfSalesDM(parent), ComPort(std::make_unique<PosSerialPort>())
{
    ModelName = QStringLiteral("IBM SureOne POS");
    m_settings.Mode = 2;
    // OpenDevice refuses settings of five bytes or fewer, so these defaults alone do not open the
    // port.
    DefaultParams = QByteArray::fromHex("0006000101");
    ComPort->TraceFile = QStringLiteral("CLIENT.TRC");
    Link.SureOneRules = true;
    Link.HoldWhileDsrLow = true;
    ComPort->SetDataAvailable([this](qint64) { Link.TakeReceived(); });
}

TIBMSureOneDM::~TIBMSureOneDM() = default;

QByteArray TIBMSureOneDM::ToDevice(const QString &text) { return ConvertCodePage(text, CodePageDosGreek2); }

QString TIBMSureOneDM::FromDevice(const QByteArray &bytes) { return ConvertCodePage(bytes, CodePageDosGreek2); }

// Each part ends in a line feed, the command included: command 3 with the field AB gives 1B B0 33
// 0A 41 42 0A B1. With no fields, only the command and its line feed stand between the marks.
QByteArray TIBMSureOneDM::Frame(const QByteArray &command, const QList<QByteArray> &fields)
{
    QByteArray frame = QByteArray("\x1b\xb0", 2) + command + '\n';
    for (const QByteArray &field : fields)
        frame += field + '\n';
    return frame + char(0xB1);
}

// Accepts a comma or a point as decimal mark, so "12,50" gives 12.5. Thousands separators are not
// handled: "1.234,50" ends up with two points and gives 0, as does empty text.
double TIBMSureOneDM::ParseAmount(const QString &text)
{
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok ? value : 0.0;
}

qint32 TIBMSureOneDM::SendFrame(qint32 mode, const QByteArray &bytes)
{
    Link.WaitLimit = WaitLimit;
    return Link.SendFrame(mode, bytes);
}

// Clears LastError first, so a success wipes the previous failure. A failure shows its code in
// hexadecimal, at least two digits: 84 ends in [54], and -1 in [FFFFFFFF] because of the unsigned
// cast. The callback runs last, when LastError is complete.
qint32 TIBMSureOneDM::reportCode(qint32 r)
{
    LastError.Failed = 0;
    LastError.Code = 0;
    LastError.Text.clear();
    if (r == 0)
        return 0;
    LastError.Text = QString::fromUtf16(sureone::sureOneErrorText(r)) + QStringLiteral(" [")
        + QString::number(quint32(r), 16).toUpper().rightJustified(2, u'0') + u']';
    LastError.Failed = 1;
    LastError.Code = r;
    if (OnErrorShown)
        OnErrorShown();
    return r;
}

qint32 TIBMSureOneDM::ReadStatusCode()
{
    qint32 r = Query(QByteArray("\x1b+A"));
    if (r == 0 && Link.ReceiveBuffer.size() >= 7) {
        const quint8 s = quint8(Link.ReceiveBuffer.at(6));
        // Several bits may be set at once and the highest wins: 0x06 gives 242, not 241.
        r = (s & 0x04) != 0 ? 242 : (s & 0x02) != 0 ? 241 : (s & 0x01) != 0 ? 240 : 0;
    } else if (r == 0) {
        r = -1;
    }
    // The second query is made only when the first shows none of these conditions. Its byte 6 is
    // taken as the code itself, and a reply under seven bytes counts as -1.
    if (r == 0) {
        r = Query(QByteArray("\x1b+E"));
        if (r == 0)
            r = Link.ReceiveBuffer.size() >= 7 ? quint8(Link.ReceiveBuffer.at(6)) : -1;
    }
    return reportCode(r);
}

qint32 TIBMSureOneDM::WriteCommand(const QByteArray &bytes)
{
    const qint32 r = SendFrame(WaitAck, bytes);
    return r == -1 ? ReadStatusCode() : r;
}

// Returns a copy of the reply, so a caller can hold one counter while asking for the next. Empty
// means the query failed.
QByteArray TIBMSureOneDM::CounterQuery(const QByteArray &selector)
{
    return Query(Frame("U", {"L", selector})) == 0 ? Link.ReceiveBuffer : QByteArray();
}

bool TIBMSureOneDM::OpenDevice()
{
    m_settings.Mode = 2;
    // The five default bytes are not enough: the station supplies the full settings.
    if (Settings().Params.size() <= 5)
        return false;
    CommentText.clear();
    if (!OpenOwnPort(*this, *ComPort, PosTraceFileName(Settings().DeviceNumber, QStringLiteral(".TRC"))))
        return false;
    // The lengths are given for the last two fields because each ends in a zero byte that must be
    // sent.
    const QByteArray start = Frame("G", {}) + Frame("G", {"6\x01", "14\x01", QByteArray("7\0", 2), QByteArray("12\0", 3)});
    // This goes straight to the port, not through SendFrame, so no answer is awaited here and the
    // byte counter is raised by hand.
    const qint64 written = ComPort->Write(start);
    if (written > 0)
        Link.BytesWritten += written;
    auto display = std::make_unique<TIBMSureOneDisplayDM>();
    // The display sends through this driver, so it gets the pointer before Connect. Its own
    // settings are the five bytes from offset 20 of the station's parameters.
    display->Driver = this;
    Displays[0] = std::move(display);
    Displays[0]->Connect(this, Settings().Params.mid(20, 5));
    return true;
}

bool TIBMSureOneDM::CloseDevice()
{
    CloseOwnPort(*this, *ComPort);
    return true;
}

// Asks the device each time, and so also refreshes FiscalNumber, or clears it on failure.
bool TIBMSureOneDM::IsConnected() { return ReadFiscalNumber(); }

bool TIBMSureOneDM::ReadDateTime()
{
    if (Query(Frame("U", {"T"})) != 0)
        return false;
    const QByteArray &r = Link.ReceiveBuffer;
    // The reply has the year at 4, month at 9, day at 12, hour at 15, minute at 18 and second at
    // 21. The parts are put into day-first order for the parser.
    const QString text = QString::fromLatin1(r.mid(12, 2) + '/' + r.mid(9, 2) + '/' + r.mid(4, 4) + ' ' + r.mid(15, 2)
                                             + ':' + r.mid(18, 2) + ':' + r.mid(21, 2));
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // An unreadable date is replaced by the computer's clock, and the method still returns true.
    DeviceDateTime = parsed.isValid() ? parsed : QDateTime::currentDateTime();
    return true;
}

bool TIBMSureOneDM::ReadFiscalNumber()
{
    if (Query(Frame("U", {"D"})) != 0) {
        FiscalNumber.clear();
        return false;
    }
    // The first four bytes of the reply are skipped, and the value runs up to the first ';'.
    const QByteArray data = Link.ReceiveBuffer.mid(4);
    FiscalNumber = FromDevice(data.left(data.indexOf(';')));
    return true;
}

bool TIBMSureOneDM::ReadFirmwareVersion()
{
    if (Query(Frame("U", {"M"})) != 0)
        return false;
    const QByteArray data = Link.ReceiveBuffer.mid(4);
    FirmwareVersion = QString::fromLatin1(data.left(data.indexOf(';')));
    return true;
}

bool TIBMSureOneDM::ReadReceiptNumbers()
{
    if (Query(Frame("U", {"L", "36865"})) != 0)
        return false;
    bool ok = false;
    qint32 n = QString::fromLatin1(sureone::sureOnePiece(Link.ReceiveBuffer, 1)).trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    // An open receipt already holds number n: 57 gives last 56 and next 57 while open, and 57 and
    // 58 when closed. ReceiptOpen must therefore be up to date.
    LastReceiptNo = QString::number(ReceiptOpen != 0 ? n - 1 : n);
    NextReceiptNo = QString::number(ReceiptOpen != 0 ? n : n + 1);
    return true;
}

bool TIBMSureOneDM::ReadDateAndNumbers()
{
    if (!T_PointOfSalesDM::ReadDateAndNumbers())
        return false;
    if (Query(QByteArray("\x1b+A")) != 0)
        return false;
    // A reply that is too short or of another kind leaves both flags as they were.
    if (Link.ReceiveBuffer.size() > 13 && Link.ReceiveBuffer.at(4) == 'A') {
        const quint8 f = quint8(Link.ReceiveBuffer.at(11));
        ReceiptOpen = (f & 0x04) != 0 ? 1 : 0;
        DocumentOpen = (f & 0x02) != 0 ? 1 : 0;
    }
    return true;
}

// The literal is split because B is a hexadecimal digit and would otherwise be read as part of the
// \xb0 escape; the same goes for C below.
bool TIBMSureOneDM::PrintXReport() { return WriteCommand(QByteArray("\x1b\xb0" "B" "\x1b\xb1")) == 0; }
bool TIBMSureOneDM::PrintZReport() { return WriteCommand(QByteArray("\x1b\xb0" "C" "\x1b\xb1")) == 0; }

bool TIBMSureOneDM::OpenDrawer()
{
    // A single byte outside any frame, written directly to the port; true is returned whatever the
    // write did.
    if (ComPort->WriteByte(0x1C))
        ++Link.BytesWritten;
    return true;
}

bool TIBMSureOneDM::FeedPaper(qint32) { return true; }
bool TIBMSureOneDM::ProgramHeaderBlock() { return true; }
bool TIBMSureOneDM::ProgramFooterLines() { return true; }
bool TIBMSureOneDM::CutPaper() { return true; }
bool TIBMSureOneDM::SubtotalDiscount(const QString &, double) { return true; }

bool TIBMSureOneDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    return WriteCommand(Frame("0", {})) == 0;
}

bool TIBMSureOneDM::PrintTextLine(const QString &text, quint8)
{
    return WriteCommand(Frame("3", {ToDevice(text.left(30))})) == 0;
}

QByteArray TIBMSureOneDM::vatLetter(const TFiscCmdRec &line) const
{
    const QChar letter = ConvertVatLetter(line.VatCode.isEmpty() ? QChar() : line.VatCode.at(0), u'A');
    return QByteArray(1, char(letter.toLatin1()));
}

bool TIBMSureOneDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale: {
        QByteArray itemText;
        // With a quantity, the description goes on a text line of its own and the item line shows
        // the quantity followed by " =", padded to 24. If the text line fails, the item is not
        // sent.
        if (!line.QuantityText.isEmpty()) {
            if (!PrintTextLine(line.Description, 1))
                return false;
            itemText = ToDevice(QString(line.QuantityText + QStringLiteral(" =")).leftJustified(24, u' ', true));
        } else {
            itemText = ToDevice(line.Description.left(24));
        }
        return WriteCommand(Frame("1", {"1", itemText, TPlatoPos210DM::FormatAmount(line.Value), vatLetter(line)}))
            == 0;
    }
    case FiscalLineKind::Refund: return printAdjustment('R', line);
    case FiscalLineKind::Void: return printAdjustment('A', line);
    case FiscalLineKind::Discount: return printAdjustment('S', line);
    default: return T_PointOfSalesDM::SendLine(kind, line);
    }
}

// The sign travels as a field of its own and the amount without it: -2.5 sends Y and the amount
// 2.5, while zero and above send N.
bool TIBMSureOneDM::printAdjustment(char kind, const TFiscCmdRec &line)
{
    return WriteCommand(Frame("2", {"1", QByteArray(1, kind), line.Value >= 0 ? "N" : "Y",
                                    ToDevice(line.Description.left(24)),
                                    TPlatoPos210DM::FormatAmount(std::fabs(line.Value)), vatLetter(line)}))
        == 0;
}

// Both arguments are ignored; the figures come from the device's own counters. Command 4 carries
// six fields when both queries succeed, one when only the first does, and none when the first
// fails.
bool TIBMSureOneDM::PrintTotal(const QString &, double)
{
    QList<QByteArray> fields;
    const QByteArray first = CounterQuery("1");
    if (!first.isEmpty()) {
        fields << sureone::sureOnePiece(first, 1);
        const QByteArray second = CounterQuery("36");
        if (!second.isEmpty()) {
            for (int n = 1; n <= 5; ++n)
                fields << sureone::sureOnePiece(second, n);
        }
    }
    return WriteCommand(Frame("4", fields)) == 0;
}

bool TIBMSureOneDM::Payment(const QString &name, qint32, qint32, const QString &, const QString &, bool,
                            double amount)
{
    return WriteCommand(Frame("8", {ToDevice(name.left(40)), TPlatoPos210DM::FormatAmount(amount)})) == 0;
}

bool TIBMSureOneDM::EndReceipt()
{
    // The longer wait covers the comment lines as well as the closing command. A comment line that
    // fails does not stop the receipt from being closed.
    WaitLimit = 30000;
    const QStringList comments = CommentText.isEmpty() ? QStringList() : CommentText.split(QStringLiteral("\r\n"));
    for (const QString &comment : comments)
        PrintTextLine(comment, 1);
    QList<QByteArray> footer;
    // The footer fields are sent in the order 3, 1, 2, not in the order of their numbers.
    for (const int n : {3, 1, 2})
        footer << ToDevice(FooterLines.GetLine(n, false, 0).Text);
    const bool ended = WriteCommand(Frame("9", footer)) == 0;
    // Put back before returning, on success and failure alike, because later commands of every
    // instance share the limit.
    WaitLimit = 2000;
    return ended;
}

bool TIBMSureOneDM::CloseReceiptCash()
{
    const qint32 r = Query(QByteArray("\x1b+A"));
    // A status query that failed is no closed receipt: the error is the driver's.
    if (r != 0) {
        reportCode(r);
        return false;
    }
    if (Link.ReceiveBuffer.size() <= 11)
        return true;
    const quint8 f = quint8(Link.ReceiveBuffer.at(11));
    // Unless both low bits are set there is nothing to close, and that counts as success.
    if ((f & 0x03) != 0x03)
        return true;
    // With 0x03 the receipt is cancelled; with 0x27 the total is skipped and the receipt is ended.
    if ((f & 0x04) == 0)
        return CancelReceipt();
    bool result = true;
    if ((f & 0x20) == 0)
        result = PrintTotal(QString(), 0);
    // The flags are those read at the start, not refreshed after PrintTotal. The payment is
    // counter 1 minus counter 14: "20,00" and "12,50" leave 7.5 to pay in cash. Zero or less sends
    // no payment, and a failed counter query stops the closing.
    if (result && (f & 0x40) != 0) {
        const QByteArray paid = CounterQuery("1");
        const QByteArray sold = paid.isEmpty() ? QByteArray() : CounterQuery("14");
        if (paid.isEmpty() || sold.isEmpty()) {
            result = false;
        } else {
            const double rest = ParseAmount(QString::fromLatin1(sureone::sureOnePiece(paid, 1)))
                - ParseAmount(QString::fromLatin1(sureone::sureOnePiece(sold, 1)));
            if (rest > 0)
                result = Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 0, 0, QString(), QString(), false, rest);
        }
    }
    if (result)
        result = EndReceipt();
    return result;
}

bool TIBMSureOneDM::CancelReceipt() { return WriteCommand(Frame("A", {})) == 0; }

bool TIBMSureOneDM::DisplayText(int line, const QString &text)
{
    // There is no display until OpenDevice has created one; the text is then dropped and true is
    // still returned.
    if (Displays[0])
        Displays[0]->ShowLine(line, text, 0);
    return true;
}
