// The FASY FPU: its framed link with the status cycle, its operations and
// the display built into the printer.
#include "FasyFPUDM.h"

#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/textparsers.h>
#include <core/text/ticktimer.h>

namespace fasyfpu {

// Ties one bit of a status answer to an error code and text. Field counts as AnswerField does,
// from 1 with "A01" as the first, so 3 and 4 are the second and third status words.
struct TStatusBit
{
    int Field;
    qint32 Bit;
    qint32 Code;
    const char *Text;
};

// In test order: the last set bit wins.
constexpr TStatusBit StatusBits[] = {
    {3, 0x40, 1007, "OPERATING ERROR"},
    {3, 0x01, 1001, "MAX. NUMBER OF RE-TRANSMISSIONS ATTAINED"},
    {3, 0x02, 1002, "ERROR IN RECEIVED RECORD SEQUENCE"},
    {3, 0x04, 1003, "ERROR IN RECEIVED RECORD SYNTAX"},
    {3, 0x08, 1004, "TIME-OUT ON COMMUNICATION ERROR"},
    {3, 0x10, 1005, "RECEIVED COMMAND NOT COMPATIBLE WITH CURRENT FISCAL PRINTER UNIT STATUS"},
    {3, 0x20, 1006, "RECEIVED COMMAND NON INCLUDED IN ACCEPTABLE COMMANDS"},
    {4, 0x01, 1008, "HARDWARE FAULT"},
    {4, 0x04, 1009, "FISCAL MEMORY ERROR"},
    {4, 0x10, 1010, "FISCAL MEMORY FULL"},
};

// Bytes that count as a complete answer outside a frame; ParseReceiveBuffer reports such a byte as
// code 4.
bool isFasyControl(quint8 byte)
{
    return byte == TFasyFPUDM::ACK || byte == TFasyFPUDM::BEL || byte == TFasyFPUDM::NAK || byte == TFasyFPUDM::SYN
        || byte == TFasyFPUDM::CAN;
}

// Empty or unreadable text gives 0, so a caller that must tell a missing field from a real zero
// has to parse it with its own ok flag, as EndReceipt does.
qint32 wholeNumber(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Empty text is refused, and so is a sign or an inner blank.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// A single character, so Frame sends it bare, without sequence or check character.
const QString statusRequest(QChar(TFasyFPUDM::DC1));
const QString nextRecord = QStringLiteral("0;");

} // namespace fasyfpu

using namespace fasyfpu;

TFasyFPUDM::TFasyFPUDM(QObject *parent) : TSerialFiscalDM(parent)
{
    m_settings.ModelCode = 134;
    ModelName = QStringLiteral("FASY FPU");
    DepartmentCount = 250;
    PrintWidth = 30;
    m_settings.Mode = 2;
    ParamFormKind = 0;
    Capabilities = 32;
    DefaultParams = serialDefaults(7);
}

TFasyFPUDM::~TFasyFPUDM() = default;

// XOR of the bytes, cut to seven bits and raised by 40. The result lies between 40 and 167 and so
// cannot be mistaken for STX, ETX or EOT; an XOR of 0x25 (37) gives 77.
quint8 TFasyFPUDM::CheckChar(const QByteArray &bytes)
{
    quint8 x = 0;
    for (const char c : bytes)
        x ^= quint8(c);
    return quint8((x & 0x7F) + 40);
}

// One-byte texts are control requests and go out as they are; anything longer gets a header and
// trailer.
QByteArray TFasyFPUDM::Frame(const QByteArray &text, quint8 sequence)
{
    if (text.size() == 1)
        return text;
    QByteArray frame;
    frame += char(EOT);
    // The length counts the text and the seven framing bytes (EOT, length, sequence, blank, STX,
    // check, ETX), raised by 40: "0;" gives 2 + 7 + 40 = 49. It has to fit one byte, which limits
    // the text to 208 bytes.
    frame += char(text.size() + 7 + 40);
    frame += char(sequence);
    frame += ' ';
    frame += text;
    frame += char(STX);
    // Must follow the STX and precede the ETX: the check covers everything from EOT to STX
    // inclusive, the same span ParseReceiveBuffer verifies.
    frame += char(CheckChar(frame));
    frame += char(ETX);
    return frame;
}

// Fields count from 1 and a missing one comes back empty. "A01:5" is closed to "A01:5:", so field
// 2 is "5" and field 3 is empty.
QString TFasyFPUDM::AnswerField(const QString &answer, int n)
{
    const QString text = answer.endsWith(u':') ? answer : answer + u':';
    const QStringList fields = text.split(u':');
    // The last element is what follows the final ':', never a field.
    return n >= 1 && n < fields.size() ? fields.at(n - 1) : QString();
}

// Commands enclose free text in '$', so a '$' inside a name or description would end it early.
QString TFasyFPUDM::DollarFree(const QString &text)
{
    QString result = text;
    return result.replace(u'$', u' ');
}

QString TFasyFPUDM::CommaAmount(double value)
{
    return FloatToStrWithSeparator(value, u',');
}

// Wraps a command in two status cycles: DC1 and "0;", the command, then DC1 and "0;" again. Empty
// text runs only the first cycle, enough to refresh the status fields. CommandAnswer keeps the
// reply to the command itself, while LastAnswer ends up with the reply to the last "0;"; readers
// must pick the right one.
bool TFasyFPUDM::SendCommand(const QString &text)
{
    bool cycle = false;
    {
        const TExchangeScope scope(*this, TExchangeScope::Detach, {CommandBusy});
        LastError = TPointOfSalesError();
        cycle = SendOK(statusRequest.toLatin1());
        if (cycle)
            CommandAnswer = LastAnswer;
        cycle = cycle && SendOK(nextRecord.toLatin1());
        if (cycle && !text.isEmpty()) {
            cycle = SendOK(ConvertCodePage(text, CodePageWindowsGreek));
            if (cycle)
                CommandAnswer = LastAnswer;
            cycle = cycle && SendOK(statusRequest.toLatin1()) && SendOK(nextRecord.toLatin1());
        }
    }
    // The check clears LastError before judging the last answer, so it runs only after a complete
    // cycle; after a broken one, errors raised during the exchange stay in place.
    if (cycle)
        CheckDeviceStatus();
    return cycle && LastError.Failed == 0;
}

// Makes up to three attempts, each with a new timer. A valid frame or a control byte other than
// SYN ends the wait. A frame with a bad check does not: it is refused with NAK and the loop goes
// on waiting for another within the same time.
bool TFasyFPUDM::SendOK(const QByteArray &text)
{
    TraceLine(QStringLiteral("SendOK(+)"), QString(), 0);
    bool succeeded = false;
    bool stop = false;
    for (int attempt = 0; attempt < 3 && !succeeded && !stop; ++attempt) {
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, WaitTicks);
        // Built anew for each attempt, because a frame received meanwhile may have changed
        // SequenceByte.
        const QByteArray bytes = Frame(text, SequenceByte);
        writeBytes(bytes);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(bytes), 1);
        quint32 code = 0;
        bool ended = false;
        for (;;) {
            readAvailable();
            code = ParseReceiveBuffer();
            // Has to run before the tests below and after the loop, since the handler is what
            // fills LastAnswer from a valid frame. Codes 0 and 1 mean that nothing is complete
            // yet.
            if (code >= 2)
                HandleReceiveCode(code, 1);
            if (code == 4 && LastControlChar == SYN) {
                // The printer asks for more time.
                NewTimer(timer, WaitTicks);
            } else if (code == 3 || code == 4) {
                ended = true;
                break;
            }
            if (TimerExpired(timer))
                break;
            ComPort->ProcessEvents();
        }
        if (!ended) {
            traceTimeout(QStringLiteral("SendOK(*)"));
            continue;
        }
        // Of the control bytes only ACK is a success; after NAK or BEL the next attempt sends the
        // text again.
        succeeded = code == 3 || LastControlChar == ACK;
        // A record starting with 'B' is not the final answer: "0;" fetches the next one, and the
        // nested call repeats this while further 'B' records come. LastAnswer and the result are
        // then those of the last record.
        if (code == 3 && AnswerField(LastAnswer, 1).startsWith(u'B'))
            succeeded = SendOK(nextRecord.toLatin1());
        // A status request needs a status record. A bare ACK leaves LastAnswer empty and therefore
        // counts as a failed attempt here.
        if (succeeded && text.size() == 1 && quint8(text.at(0)) == DC1)
            succeeded = AnswerField(LastAnswer, 1) == u"A01";
        // After a cancel the remaining attempts are dropped. HandleReceiveCode has already
        // answered with DC1; "4*" follows, and its own result does not matter.
        if (code == 4 && LastControlChar == CAN) {
            SendOK(QByteArrayLiteral("4*"));
            succeeded = false;
            stop = true;
        }
    }
    TraceLine(QStringLiteral("SendOK(-)"), succeeded ? QStringLiteral("ok") : QStringLiteral("*** ERROR "), 0);
    return succeeded;
}

// Returns 0 without a frame start, 1 for an unfinished frame, 2 for a wrong check character, 3 for
// a valid frame and 4 for a control byte. LastAnswer and LastControlChar are cleared on each call,
// so they must be used before the next poll.
quint32 TFasyFPUDM::ParseReceiveBuffer()
{
    T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    LastAnswer.clear();
    LastControlChar = 0;
    const quint32 result = parsePasses([this] {
        const qsizetype eot = ReceiveBuffer.indexOf(char(EOT));
        // The search for a control byte stops at the EOT, so that header or text bytes of a frame
        // are not taken for one.
        if (takeLeadingControl(eot < 0 ? ReceiveBuffer.size() : eot, isFasyControl))
            return 4u;
        if (eot < 0)
            return 0u;
        // The first ETX after the header with the STX two places before it.
        qsizetype etx = ReceiveBuffer.indexOf(char(ETX), eot + 4);
        while (etx >= 0 && (etx - 2 < eot || quint8(ReceiveBuffer.at(etx - 2)) != STX))
            etx = ReceiveBuffer.indexOf(char(ETX), etx + 1);
        if (etx < 0)
            return 1u;
        m_frame = ReceiveBuffer.mid(eot, etx - eot + 1);
        // Also drops whatever preceded the EOT, and happens before the check is tested, so a
        // damaged frame cannot block the one that follows.
        ReceiveBuffer.remove(0, etx + 1);
        const quint8 check = quint8(m_frame.at(m_frame.size() - 2));
        return check == CheckChar(m_frame.left(m_frame.size() - 2)) ? 3u : 2u;
    });
    traceParse(result, m_frame);
    return result;
}

void TFasyFPUDM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    TraceLine(QStringLiteral("RBufProc(+)"), QString(), 0);
    if (code == 2) {
        refuseFrame(NAK);
    } else if (code == 3) {
        // The next frame sent carries the sequence of the last valid frame received; it stands
        // after EOT and the length.
        SequenceByte = quint8(m_frame.at(2));
        // Header (EOT, length, sequence, blank) and trailer (STX, check, ETX) off.
        LastAnswer = ConvertCodePage(m_frame.mid(4, m_frame.size() - 7), CodePageWindowsGreek);
        ProcessAnswer(LastAnswer);
    } else if (code == 4) {
        if (LastControlChar == NAK) {
            countNak();
        } else if (LastControlChar == CAN) {
            commEvent(QStringLiteral("CANCEL"));
            ++CancelCount();
            writeControl(DC1, QStringLiteral("HELLO"));
        }
    }
    TraceLine(QStringLiteral("RBufProc(-)"), QString(), 0);
}

// Only an "A01" record touches the status fields; other answers leave the previous status
// standing.
void TFasyFPUDM::ProcessAnswer(const QString &text)
{
    if (AnswerField(text, 1) != u"A01")
        return;
    // Settled by the first status record and then kept. A filled field 9 means the longer layout,
    // with a fourth status word in field 5 that moves date, version and serial from fields 5, 7
    // and 8 to 6, 8 and 9.
    if (StatusFormat == 0)
        StatusFormat = AnswerField(text, 9).isEmpty() ? 1 : 2;
    StatusWord.fill(0);
    StatusDateTime = QDateTime();
    StatusVersion.clear();
    StatusSerial.clear();
    for (int i = 0; i < 3; ++i)
        StatusWord[i] = wholeNumber(AnswerField(text, i + 2));
    const int shift = StatusFormat == 2 ? 1 : 0;
    if (StatusFormat == 2)
        StatusWord[3] = wholeNumber(AnswerField(text, 5));
    StatusDateTime = ParseDateTimeText(AnswerField(text, 5 + shift));
    StatusVersion = AnswerField(text, 7 + shift);
    StatusSerial = AnswerField(text, 8 + shift);
}

// Judges LastAnswer, not the stored StatusWord. An answer other than "A01" leaves LastError
// cleared and so counts as no error.
void TFasyFPUDM::CheckDeviceStatus()
{
    LastError = TPointOfSalesError();
    if (AnswerField(LastAnswer, 1) != u"A01")
        return;
    const TStatusBit *found = nullptr;
    for (const TStatusBit &bit : StatusBits) {
        // The words are bit sets written in hexadecimal: 41 is bits 40 and 01.
        bool ok = false;
        const qint32 word = AnswerField(LastAnswer, bit.Field).trimmed().toInt(&ok, 16);
        // No break, so a later row replaces an earlier one. For "41" in field 3, bit 40 first
        // selects the general 1007, then bit 01 replaces it with the more specific 1001, shown
        // with the suffix " [3E9]".
        if (ok && (word & bit.Bit) != 0)
            found = &bit;
    }
    if (!found)
        return;
    raiseError(found->Code, QString::fromLatin1(found->Text) + QStringLiteral(" [")
                                + QString::number(found->Code, 16).toUpper().rightJustified(2, u'0') + u']');
}

bool TFasyFPUDM::OpenDevice()
{
    const bool opened = TSerialFiscalDM::OpenDevice();
    // A port opened again keeps the display it has.
    if (opened && !Displays[0]) {
        Displays[0] = std::make_unique<TFasyDisplayDM>();
        Displays[0]->Connect(this, QByteArray());
    }
    return opened;
}

bool TFasyFPUDM::StartDevice()
{
    const bool started = SendCommand(QStringLiteral("*4;+1"));
    // The base call stands first so that it runs even when the command failed.
    return T_PointOfSalesDM::StartDevice() && started;
}

bool TFasyFPUDM::IsConnected()
{
    // An exchange already under way counts as connected, and no second command is pushed into it.
    if (CommandBusy != 0)
        return true;
    const TExchangeScope busy(*this, TExchangeScope::Keep, {CommandBusy});
    return ReadFiscalNumber();
}

bool TFasyFPUDM::ReadDateTime()
{
    // The empty command is enough: its status record makes ProcessAnswer refill StatusDateTime.
    // The serial number and firmware version are read the same way.
    if (!SendCommand(QString()))
        return false;
    DeviceDateTime = StatusDateTime;
    return true;
}

bool TFasyFPUDM::ReadFiscalNumber()
{
    if (!SendCommand(QString()))
        return false;
    FiscalNumber = QStringLiteral("ΔHΓ") + StatusSerial;
    return true;
}

bool TFasyFPUDM::ReadFirmwareVersion()
{
    if (!SendCommand(QString()))
        return false;
    FirmwareVersion = StatusVersion;
    return true;
}

// While a receipt is open the printer's number is taken as that receipt's own, otherwise as the
// last one issued. With 57, an open receipt gives last 56 and next 57; a closed one gives 57 and
// 58.
bool TFasyFPUDM::ReadReceiptNumbers()
{
    if (!SendCommand(QStringLiteral("%S%")))
        return false;
    bool ok = false;
    const qint32 open = AnswerField(CommandAnswer, 7).trimmed().toInt(&ok);
    const QString numberField = AnswerField(CommandAnswer, 8).trimmed();
    const qint32 number = allDigits(numberField) ? numberField.toInt() : 0;
    ReceiptOpen = ok && open != 0 ? 1 : 0;
    if (ReceiptOpen != 0) {
        LastReceiptNo = QString::number(number - 1);
        NextReceiptNo = QString::number(number);
    } else {
        LastReceiptNo = QString::number(number);
        NextReceiptNo = QString::number(number + 1);
    }
    DocumentOpen = ReceiptOpen;
    return true;
}

// DepRec.Number selects the department and must be set beforehand. The printer counts VAT classes
// from 0 and DepRec from 1; an unreadable class gives index 0 and a failure.
bool TFasyFPUDM::ReadDepartments()
{
    const QString n = QString::number(DepRec.Number);
    if (!SendCommand(QStringLiteral("+4;&L") + n + u':' + n))
        return false;
    DepRec.Name = AnswerField(LastAnswer, 5).left(19);
    bool ok = false;
    const qint32 vat = AnswerField(LastAnswer, 10).trimmed().toInt(&ok);
    DepRec.VatIndex = ok ? vat + 1 : 0;
    return ok;
}

bool TFasyFPUDM::ReadVatRates(TArrVatData &rates)
{
    if (!SendCommand(QStringLiteral("+4;&W")))
        return false;
    rates.resize(6);
    for (int i = 1; i <= 4; ++i)
        rates[i] = wholeNumber(AnswerField(LastAnswer, i + 3)) / 100.0;
    rates[5] = 0;
    return true;
}

bool TFasyFPUDM::PrintXReport()
{
    return SendCommand(QStringLiteral("*2;+2;#S049:048:101;+1;*3;"));
}

bool TFasyFPUDM::PrintZReport()
{
    return SendCommand(QStringLiteral("*2;+3;#Z;+1;*3"));
}

bool TFasyFPUDM::OpenDrawer()
{
    return SendCommand(QStringLiteral("%S&"));
}

bool TFasyFPUDM::FeedPaper(qint32 lines)
{
    if (lines == 0)
        return SendCommand(QStringLiteral("%S1H"));
    if (lines == 1)
        return SendCommand(QStringLiteral("%S1J"));
    return true;
}

bool TFasyFPUDM::SendCommentLines() { return true; }

bool TFasyFPUDM::OpenReceipt(const QString &, const QString &, const QString &) { return true; }

// The kind prefix comes directly before the quantity. A sale of 1.5 at 2.40 in department 3 named
// MILK is sent as "%S1,500X2,40@$MILK$3R"; a refund starts "%SB1,500X".
bool TFasyFPUDM::sendItemLine(const QString &kind, const TFiscCmdRec &line)
{
    const QString description =
        DollarFree(ConvertCodePage(ConvertCodePage(line.Description, CodePageWindowsCapitals), CodePageWindowsGreek));
    const auto comma = [](double value, int decimals) {
        return QString::number(value, 'f', decimals).replace(u'.', u',');
    };
    return SendCommand(QStringLiteral("%S") + kind + comma(line.Quantity, 3) + u'X' + comma(line.Price, 2)
                       + QStringLiteral("@$") + description + u'$' + QString::number(line.Department) + u'R');
}

// The sign of the amount is dropped; the code alone tells the printer the kind of reduction: 3 for
// a line discount, 4 for the subtotal, 5 for a coupon.
bool TFasyFPUDM::sendAdjustment(double amount, int code)
{
    return SendCommand(QStringLiteral("%S") + CommaAmount(std::abs(amount)) + u'@' + QString::number(code) + u'M');
}

bool TFasyFPUDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
        return sendItemLine(QString(), line);
    case FiscalLineKind::Refund:
        return sendItemLine(QStringLiteral("B"), line);
    case FiscalLineKind::Void:
        return sendItemLine(QStringLiteral("S"), line);
    case FiscalLineKind::Discount:
        return sendAdjustment(line.Value, 3);
    case FiscalLineKind::Coupon:
        return sendAdjustment(line.Value, 5);
    default:
        return T_PointOfSalesDM::SendLine(kind, line);
    }
}

bool TFasyFPUDM::SubtotalDiscount(const QString &, double amount)
{
    return sendAdjustment(amount, 4);
}

bool TFasyFPUDM::Payment(const QString &name, qint32 kind, qint32, const QString &, const QString &,
                         bool useDefaultNames, double amount)
{
    QString named;
    // With default names the caller's kinds are mapped to the printer's: 2 to 4, 3 to 5 to 2, and
    // 6 to 3. With an own name the kind stays as given, so kind 4 named CARD ends in "@$CARD$4C",
    // but in "@2C" with default names.
    if (useDefaultNames) {
        if (kind == 2)
            kind = 4;
        else if (kind >= 3 && kind <= 5)
            kind = 2;
        else if (kind == 6)
            kind = 3;
    } else {
        named = u'$' + DollarFree(name) + u'$';
    }
    if (kind < 1 || kind > 6)
        kind = 1;
    return SendCommand(QStringLiteral("%S") + CommaAmount(amount) + u'@' + named + QString::number(kind) + u'C');
}

// Asks for the receipt state first, as the closing command depends on it; state 0 needs none and
// succeeds. ReceiptOpen holds the state before closing and is not updated by the command sent
// here.
bool TFasyFPUDM::EndReceipt()
{
    if (!SendCommand(QStringLiteral("%S%")))
        return false;
    bool ok = false;
    const qint32 state = AnswerField(CommandAnswer, 7).trimmed().toInt(&ok);
    if (!ok)
        return false;
    ReceiptOpen = state != 0 ? 1 : 0;
    if (state == 1)
        return SendCommand(QStringLiteral("%S1C"));
    if (state == 2)
        return SendCommand(QStringLiteral("%S("));
    return true;
}

bool TFasyFPUDM::CloseReceiptCash()
{
    // The qualified name calls this class's version even if a derived class overrides EndReceipt.
    return TFasyFPUDM::EndReceipt();
}

bool TFasyFPUDM::CancelReceipt()
{
    return SendCommand(QStringLiteral("%SK"));
}

bool TFasyFPUDM::PrintTextLine(const QString &text, quint8)
{
    // Blank text, or print mode 0, is a success with nothing sent.
    if (text.trimmed().isEmpty() || Settings().PrintMode == 0)
        return true;
    return SendCommand(QStringLiteral("%S$") + DollarFree(text) + QStringLiteral("$g"));
}

TFasyDisplayDM::TFasyDisplayDM(QObject *parent) : T_CustomerDisplayDM(parent)
{
    Width = 20;
}

bool TFasyDisplayDM::WriteLine(int line, QString &text, int mode)
{
    // The base call comes first because it receives the text by reference and may alter what is
    // sent on. Its result counts only when the mode is above 0 or there is no driver.
    const bool written = T_CustomerDisplayDM::WriteLine(line, text, mode);
    if (mode > 0 || !Driver)
        return written;
    return Driver->DisplayText(line, text);
}
