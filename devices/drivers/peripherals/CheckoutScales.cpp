/*
 * Reads weights from checkout scales over a serial port, with one driver class for each way of
 * talking to a scale. OpenScale takes the first five bytes of Params as the port settings, and
 * ReadWeight then sends requests and decodes the reply. Every exchange overwrites the shared
 * Answer buffer, so a driver has to take what it needs before it sends again. ReadWeight sets
 * message before anything is sent and leaves it set after success, so the text counts only when
 * the result is false. RegisterScaleDrivers makes the drivers available under the same codes as
 * the model table.
 */
#include "CheckoutScales.h"

#include "PeripheralPort.h"

#include <core/appfolder.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/serial/PosSerialPort.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <exception>

namespace CheckoutScalesText {

constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, ESC = 0x1b;
constexpr char CR = '\r', LF = '\n';

QString WeightTr(const char *text)
{
    // The Greek source text is itself the lookup key, and the context is the base class rather
    // than the driver. Changing one letter of a text, even to a look-alike, detaches it from its
    // translation.
    return QCoreApplication::translate("T_CashScaleDM", text);
}

QString ScaleClosedText()
{
    return WeightTr("ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ");
}

// Port index 0 with the baud index, parity, data bits and stop bits.
QByteArray Serial(int baud, int parity, int dataBits, int stopBits)
{
    // The count-and-character constructor is needed for the first byte: a QByteArray made from the
    // literal "\0" would be empty, and every setting after it would move one place forward.
    return QByteArray(1, char(0)) + char(baud) + char(parity) + char(dataBits) + char(stopBits);
}

// The XOR of the answer's characters first to last (1-based, inclusive).
char XorOf(const QByteArray &answer, int first, int last)
{
    char check = 0;
    // The second limit keeps a short answer from being read past its end; the check then covers
    // just the characters that arrived. For "ABC" with 1 to 2 the result is 0x41 ^ 0x42 = 0x03.
    for (int i = first; i <= last && i <= answer.size(); ++i)
        check = char(check ^ answer.at(i - 1));
    return check;
}

// The Digi check byte: the XOR, with 0D, 0A and 00 sent as 1D, 1A and 10.
char DigiCheckByte(const QByteArray &answer, int first, int last)
{
    // Exchange stops at the first LF and the weight fields are split at CR, so a check byte with
    // either value would be taken for a delimiter. The replacement values avoid that.
    const char check = XorOf(answer, first, last);
    if (check == CR)
        return 0x1d;
    if (check == LF)
        return 0x1a;
    if (check == 0)
        return 0x10;
    return check;
}

// 1-based characters from..to of the answer.
QString Chars(const QByteArray &answer, int from, int to)
{
    // Positions 4 to 8 become mid(3, 5). A short answer gives fewer characters or none, so a
    // caller that needs the full width must test the size.
    return QString::fromLatin1(answer.mid(from - 1, to - from + 1));
}

} // namespace CheckoutScalesText

using namespace CheckoutScalesText;

std::span<const TCheckoutScaleModel> CheckoutScaleModels()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    // Each descriptor has the five bytes that OpenScale asks for.
    static const TCheckoutScaleModel models[] = {
        { 1, "TDigi788DM", Serial(6, 0, 1, 1) },
        { 2, "TMettlerToledoDM", Serial(6, 1, 0, 1) },
        { 3, "TFX130CScaleDM", Serial(4, 2, 0, 1) },
        { 4, "TBizerbaCS300ScaleDM", Serial(6, 1, 0, 1) },
        { 5, "TDigiDS700EDM", Serial(6, 2, 1, 1) },
        { 6, "TDigiDS980ScaleDM", Serial(6, 0, 1, 1) },
        { 7, "TEpelsaScaleDM", Serial(6, 0, 1, 1) },
        { 8, "TG310ScaleDM", Serial(6, 0, 1, 1) },
        { 9, "TDigiDS782DM", Serial(6, 0, 1, 1) },
        { 10, "TDigiDS984DM", Serial(6, 0, 1, 1) },
        { 11, "TAclasPS1ScaleDM", Serial(6, 0, 1, 1) },
    };
    return models;
}

double ParseWeight(const QString &text, bool *ok)
{
    // "1,250" becomes 1.25, while "1.234,5" turns into "1.234.5", which is no number and gives
    // 0.0. Without the ok pointer a caller can't tell such text from a real zero.
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    bool converted = false;
    const double value = normal.toDouble(&converted);
    if (ok)
        *ok = converted;
    return converted ? RoundDecimals(3, value) : 0.0;
}

TSerialScaleDM::TSerialScaleDM(int model, QObject *parent) : T_CashScaleDM(parent), ComPort(new PosSerialPort(this))
{
    // A code that is not in the table leaves DefaultParams as the base class set it.
    for (const TCheckoutScaleModel &entry : CheckoutScaleModels()) {
        if (entry.Code == model)
            DefaultParams = entry.DefaultDescriptor;
    }
}

bool TSerialScaleDM::OpenScale()
{
    // Bytes after the fifth are ignored; fewer than five fail before the port is touched.
    if (Params.size() < 5)
        return false;
    Descriptor = Params.left(5);
    return OpenDescriptorPort(*ComPort, Descriptor);
}

bool TSerialScaleDM::CloseScale()
{
    // An exception from closing, or from the events run after it, becomes a false result and does
    // not reach the caller.
    try {
        ComPort->Close();
        if (ProcessEventsAtClose)
            QCoreApplication::processEvents();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TSerialScaleDM::Exchange(const QByteArray &request, const QByteArray &terminators, qint64 ticks)
{
    // Clearing Answer and emptying the port keep late bytes of an earlier reply from being read as
    // the answer to this request. After a time-out Answer still holds whatever part arrived.
    Answer.clear();
    if (FlushBeforeRequest)
        ComPort->FlushInput();
    ComPort->Write(request);
    TTickTimer timer;
    NewTimer(timer, ticks);
    quint8 byte = 0;
    while (!TimerExpired(timer)) {
        ComPort->ProcessEvents();
        while (ComPort->ReadByte(byte)) {
            Answer += char(byte);
            // The terminator stays in Answer, which the length checks of the drivers count on.
            // Bytes behind it are left in the port for the next read or flush.
            if (terminators.contains(char(byte)))
                return true;
        }
    }
    return false;
}

bool TSerialScaleDM::ExchangeAccepted(const QByteArray &request, const QByteArray &terminators, qint64 ticks,
                                      int attempts, const std::function<bool(const QByteArray &answer)> &accept)
{
    // The result speaks of the terminator, not of acceptance: if all attempts are rejected but the
    // last one ended properly, this returns true. A driver that must have an accepted answer has
    // to record that in its accept function.
    bool terminated = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        terminated = Exchange(request, terminators, ticks);
        if (accept(Answer))
            break;
    }
    return terminated;
}

TDigi788DM::TDigi788DM(int model, QObject *parent) : TSerialScaleDM(model, parent) {}

bool TDigi788DM::AcceptAnswer(const QByteArray &answer) const
{
    // 'B' is 0x42: bit 0x02 is set and bits 0x01, 0x04, 0x08 and 0x10 are clear, which is exactly
    // the status that passes every test in ReadWeight. Any other status is asked for again until
    // the attempts run out.
    return answer.size() == 12 && answer.at(1) == 'B';
}

bool TDigi788DM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    message = ScaleClosedText();
    bool accepted = false;
    // The lambda copies its verdict into accepted, because ExchangeAccepted does not hand it back.
    const bool terminated = ExchangeAccepted(QByteArray(1, ENQ), QByteArray(1, LF), 18, Attempts,
                                             [this, &accepted](const QByteArray &answer) {
                                                 return accepted = AcceptAnswer(answer);
                                             });
    // Where acceptance is not required, a terminated but rejected answer goes on to the status
    // tests, so that the user learns why there is no weight. The size test protects the status
    // byte read below.
    if (!terminated || (NeedsAcceptedAnswer && !accepted) || Answer.size() < 2)
        return false;
    const quint8 status = quint8(Answer.at(1));
    // The first matching bit decides the message. A status of 0x45 has both 0x01 and 0x04 set and
    // is reported as zero weight, not as negative.
    if (status & 0x01) {
        message = WeightTr("Μηδενικό βάρος");
        return false;
    }
    if (status & 0x04) {
        message = WeightTr("Αρνητικό βάρος");
        return false;
    }
    if (status & 0x08) {
        message = WeightTr("Βάρος εκτός ορίων (overflow)");
        return false;
    }
    if (status & 0x10) {
        message = WeightTr("Βάρος εκτός ορίων (underflow)");
        return false;
    }
    if (!(status & 0x02)) {
        message = WeightTr("Το βάρος δεν σταθεροποιήθηκε");
        return false;
    }
    // The fields after the status line, each ended by CR; the weight is the one that begins with "0".
    QByteArray fields = Answer.mid(Answer.indexOf(CR) + 1);
    // Each pass looks at one field and removes it with its CR; what follows the last CR is
    // ignored. For the field "00.250" end is 6, mid(1, 5) gives "0.250" and the weight is 0.25. If
    // several fields begin with "0", the last one counts.
    for (qsizetype end = fields.indexOf(CR); end >= 0; end = fields.indexOf(CR)) {
        if (fields.startsWith('0'))
            weight = ParseWeight(QString::fromLatin1(fields.mid(1, end - 1)));
        fields.remove(0, end + 1);
    }
    return true;
}

TDigiDS782DM::TDigiDS782DM(QObject *parent) : TDigi788DM(9, parent)
{
    Attempts = 8;
    NeedsAcceptedAnswer = true;
}

bool TDigiDS782DM::AcceptAnswer(const QByteArray &answer) const
{
    // Index 36 is character 37. The size is tested first, so the fixed indexes can't run past the
    // end.
    return answer.size() == 38 && answer.at(1) == 'B' && answer.at(36) == DigiCheckByte(answer, 1, 36);
}

TDigiDS984DM::TDigiDS984DM(QObject *parent) : TDigi788DM(10, parent)
{
    Attempts = 8;
    NeedsAcceptedAnswer = true;
}

bool TDigiDS984DM::AcceptAnswer(const QByteArray &answer) const
{
    // There is no test for 'B' here, so an answer with a good check byte is accepted whatever its
    // status, and ReadWeight can report a zero or unstable weight at once instead of asking again.
    return answer.size() == 21 && answer.at(19) == DigiCheckByte(answer, 1, 19);
}

TMettlerToledoDM::TMettlerToledoDM(QObject *parent) : TSerialScaleDM(2, parent)
{
    FlushBeforeRequest = false;
    ProcessEventsAtClose = false;
}

bool TMettlerToledoDM::OpenScale()
{
    const bool open = TSerialScaleDM::OpenScale();
    // RTS is lowered only on a port that did open.
    if (open)
        ComPort->SetRts(false);
    return open;
}

QByteArray TMettlerToledoDM::PriceRecord(double unitPrice, const QString &itemText)
{
    // Rounding matters because 19.99 * 100 is slightly below 1999 in a double, and plain
    // truncation would send 1998. A price of 1.99 goes out as "000199"; above 9999.99 the field
    // grows beyond six digits, since rightJustified only pads.
    const qint64 cents = qint64(std::round(unitPrice * 100));
    // The text is cut after the conversion, so the limit counts the bytes sent and the field is
    // always 13 bytes long.
    const QByteArray text = ConvertCodePage(itemText, CodePageTransliteration).left(13).leftJustified(13, ' ');
    // Starting from a QByteArray makes each + append. STX + "05" on its own would be pointer
    // arithmetic on the literal.
    return QByteArray(1, EOT) + STX + "05" + ESC + QByteArray::number(cents).rightJustified(6, '0') + ESC + "0000"
        + ESC + text + ETX;
}

bool TMettlerToledoDM::Send(const QByteArray &record)
{
    // An answer that starts with STX is taken even if its end never came, both by the accept
    // function and by the final test, so the record is not sent again for it.
    return ExchangeAccepted(record, QByteArray() + ETX + ACK + NAK, 54, 3, [](const QByteArray &answer) {
        return answer.endsWith(ETX) || answer.endsWith(ACK) || answer.endsWith(NAK) || answer.startsWith(STX);
    }) || Answer.startsWith(STX);
}

bool TMettlerToledoDM::ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText)
{
    message = ScaleClosedText();
    // Kept in a variable because the same record is sent a second time when the scale first asks
    // for the record 10 step.
    const QByteArray priceRecord = PriceRecord(unitPrice, itemText);
    if (!Send(priceRecord))
        return false;
    const QByteArray poll = QByteArray(1, EOT) + ENQ;
    // The literal is split because a hex escape takes in every hex digit that follows: "\x0211"
    // would be read as a single escape.
    if (Answer.startsWith(QByteArray("\x02" "11"))) {
        // Each Send replaces Answer, so every comparison looks at the reply to the step just
        // before it. If a step fails, the chain stops and the tests below work on the reply that
        // broke it.
        if (Send(QByteArray(1, EOT) + STX + "10" + ESC + "00000000" + ETX) && Answer == QByteArray(1, ACK)
            && Send(poll) && Answer == QByteArray(1, STX) + "11" + ESC + "1" + ETX)
            Send(priceRecord);
    }
    bool read = false;
    // The poll's reply replaces the ACK. If that reply is a NAK, the next block picks it up.
    if (Answer.startsWith(ACK))
        read = Send(poll) && Answer.startsWith(STX);
    if (Answer.startsWith(NAK)) {
        // After a NAK the reason is requested with record 08 and read from characters 5 and 6 of
        // the reply. Code "20" gives "20" followed by the zero-weight text; a code not in the map
        // is shown without text.
        if (Send(QByteArray(1, EOT) + STX + "08" + ETX) && Answer.startsWith(QByteArray("\x02" "09"))) {
            const QString code = Chars(Answer, 5, 6);
            static const QMap<QString, const char *> texts = {
                {QStringLiteral("11"), "ΛΑΘΟΣ ΤΙΜΗ"},
                {QStringLiteral("20"), "ΜΗΔΕΝΙKΟ ΒΑΡΟΣ"},
                {QStringLiteral("21"), "ΑΜΕΤΑΒΛΗΤΟ ΒΑΡΟΣ"},
            };
            const auto text = texts.constFind(code);
            message = code + u' ' + (text == texts.cend() ? QString() : WeightTr(*text));
        }
        return false;
    }
    // Only record 02 carries a weight: any other answer read no weight.
    if (!read || !Answer.startsWith(QByteArray("\x02" "02")))
        return false;
    // Characters 7 to 11 hold thousandths: "01250" gives 1250 and then 1.25.
    weight = ParseWeight(Chars(Answer, 7, 11)) / 1000.0;
    return true;
}

TFX130CScaleDM::TFX130CScaleDM(QObject *parent) : TSerialScaleDM(3, parent) {}

bool TFX130CScaleDM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    message = ScaleClosedText();
    const QByteArray terminators = QByteArray() + ETX + ACK + NAK;
    const auto accept = [](const QByteArray &answer) { return answer.size() >= 2 && answer.at(1) == 'i'; };
    // Two requests in order, and the second is sent only if the first was answered with a
    // terminator. The weight below comes from the second reply, which has replaced the first.
    if (!ExchangeAccepted(QByteArray("\x5c\x78\x05", 3), terminators, 18, 3, accept)
        || !ExchangeAccepted(QByteArray("\x5c\x78\x11", 3), terminators, 18, 3, accept))
        return false;
    // "00250" gives 0.25. Text that is no number also becomes 0 and so ends in the zero-weight
    // message.
    weight = ParseWeight(Chars(Answer, 3, 7)) / 1000.0;
    if (weight == 0) {
        message = WeightTr("ΜΗΔΕΝΙKΟ ΒΑΡΟΣ");
        return false;
    }
    return true;
}

TBizerbaCS300ScaleDM::TBizerbaCS300ScaleDM(QObject *parent) : TSerialScaleDM(4, parent) {}

QByteArray TBizerbaCS300ScaleDM::LogNumber(const QString &fileName, int record)
{
    QFile file(fileName);
    // Record 2 starts at byte 36, and its text fills bytes 38 to 53, up to the first zero byte if
    // there is one.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(record) * 18))
        return {};
    const QByteArray bytes = file.read(18);
    if (bytes.size() < 18)
        return {};
    const QByteArray text = bytes.mid(2, 16);
    const qsizetype end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

void TBizerbaCS300ScaleDM::ScanAnswer()
{
    // With the record at the start of the answer, the five bytes searched for fill indexes 0 to 4,
    // and 5 and 6 hold the record number as two hex digits. "1A" gives 1 * 16 + 10 = 26. A missing
    // digit, a lower-case letter or any other character counts as 0.
    if (Answer.contains(QByteArray("\x02" "11\x1b" "2"))) {
        const auto hexDigit = [](char c) {
            if (c >= '1' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return 0;
        };
        const int record = hexDigit(Answer.size() > 5 ? Answer.at(5) : '0') * 16
            + hexDigit(Answer.size() > 6 ? Answer.at(6) : '0');
        LogNumberText = LogNumber(QDir(ProgramFolder()).filePath(QStringLiteral("LOGNUMS.DAT")), record);
    }
    // Index 5 is skipped and the weight digits are at 6 to 10. They stay in WeightText across
    // later exchanges until ReadWeight uses them.
    if (Answer.contains(QByteArray("\x02" "02\x1b" "3")))
        WeightText = Answer.mid(6, 5);
}

bool TBizerbaCS300ScaleDM::BizerbaExchange(const QByteArray &request)
{
    // The port's data handler is taken off so that the loop below gets the bytes itself while
    // ProcessEvents runs, and is put back before the answer is scanned.
    const PosSerialPort::DataAvailableHandler handler = ComPort->DataAvailable();
    ComPort->SetDataAvailable({});
    Answer.clear();
    ComPort->FlushInput();
    ComPort->Write(request);
    const qint64 end = TickClock().Milliseconds() + 1000;
    quint8 byte = 0;
    // Unlike Exchange, this loop takes in everything available and then looks for an end mark
    // anywhere in the answer. A NAK ends the wait too, but alone it makes the result false.
    const auto ended = [this] { return Answer.contains(ETX) || Answer.contains(ACK) || Answer.contains(NAK); };
    while (!ended() && TickClock().Milliseconds() < end) {
        ComPort->ProcessEvents();
        while (ComPort->ReadByte(byte))
            Answer += char(byte);
    }
    ComPort->SetDataAvailable(handler);
    ScanAnswer();
    return Answer.contains(ETX) || Answer.contains(ACK);
}

bool TBizerbaCS300ScaleDM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    weight = 0;
    message = ScaleClosedText();
    // A missing file changes only the message; the dialogue is still tried.
    if (!QFile::exists(QDir(ProgramFolder()).filePath(QStringLiteral("LOGNUMS.DAT"))))
        message = WeightTr("Το αρχείο LOGNUMS.DAT δεν βρέθηκε");
    const QByteArray poll = QByteArray(1, EOT) + ENQ;
    const auto logRecord = [](const QByteArray &number) -> QByteArray {
        return QByteArray(1, EOT) + EOT + STX + "10" + ESC + number + ETX;
    };
    // The order matters: the reply to the first poll lets ScanAnswer look up LogNumberText, and ||
    // evaluates left to right, so logRecord(LogNumberText) is built only after that. Any failed
    // step ends the read.
    if (!BizerbaExchange(logRecord("AB123")) || !BizerbaExchange(poll) || !BizerbaExchange(logRecord(LogNumberText))
        || !BizerbaExchange(poll)
        || !BizerbaExchange(QByteArray(1, STX) + "04" + ESC + "00001" + ESC + QByteArray(13, ' ') + ETX))
        return false;
    TickClock().Pause(200);
    if (!BizerbaExchange(poll))
        return false;
    // The dialogue can succeed without a weight record having come in. Clearing the text after use
    // keeps this weight from being returned again by the next read.
    if (WeightText.isEmpty())
        return false;
    weight = ParseWeight(QString::fromLatin1(WeightText)) / 1000.0;
    WeightText.clear();
    return true;
}

TEpelsaScaleDM::TEpelsaScaleDM(QObject *parent) : TSerialScaleDM(7, parent) {}

bool TEpelsaScaleDM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    message = ScaleClosedText();
    if (!ExchangeAccepted("$", QByteArray(1, CR), 18, 3,
                          [](const QByteArray &answer) { return answer.size() >= 3 && answer.contains(CR); }))
        return false;
    // Trimming removes the CR that ended the answer. The text is already in the final unit, so
    // unlike the drivers that divide by 1000 it is used as it stands.
    const QString text = QString::fromLatin1(Answer).trimmed();
    if (text.startsWith(u'-')) {
        message = WeightTr("Σφάλμα ζύγισης");
        return false;
    }
    weight = ParseWeight(text);
    if (weight == 0) {
        message = WeightTr("Μηδενικό βάρος");
        return false;
    }
    return true;
}

TG310ScaleDM::TG310ScaleDM(QObject *parent) : TSerialScaleDM(8, parent) {}

bool TG310ScaleDM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    message = ScaleClosedText();
    if (!ExchangeAccepted("98000001\r\n", QByteArray(1, LF), 18, 4,
                          [](const QByteArray &answer) { return answer.size() == 18; }))
        return false;
    if (Answer.isEmpty())
        return false;
    bool number = false;
    // "990" followed by "00250" gives 250 and then 0.25. The length test catches an answer cut off
    // within the digits, which might still convert to a number.
    const QString grams = Chars(Answer, 4, 8);
    const int value = grams.toInt(&number);
    if (!Answer.startsWith("990") || !number || grams.size() != 5) {
        message = WeightTr("Σφάλμα ζύγισης");
        return false;
    }
    weight = RoundDecimals(3, value / 1000.0);
    if (weight == 0) {
        message = WeightTr("Μηδενικό βάρος");
        return false;
    }
    return true;
}

TAclasPS1ScaleDM::TAclasPS1ScaleDM(QObject *parent) : TSerialScaleDM(11, parent)
{
    ProcessEventsAtClose = false;
}

bool TAclasPS1ScaleDM::ReadWeight(double &weight, QString &message, double, const QString &)
{
    message = ScaleClosedText();
    // A lone ACK is enough here. For a 15-character answer the XOR runs over characters 3 to 12,
    // and the check byte is character 13, at index 12.
    const auto accepted = [](const QByteArray &answer) {
        if (answer.isEmpty())
            return false;
        if (answer.startsWith(ACK))
            return true;
        const int length = int(answer.size());
        return length >= 13 && length <= 15 && answer.at(12) == XorOf(answer, 3, length - 3);
    };
    const QByteArray terminators = QByteArray() + EOT + ACK;
    bool both = false;
    for (int attempt = 0; attempt < 9 && !both; ++attempt) {
        Exchange(QByteArray(1, ENQ), terminators, 2);
        // The comma operator drops the result of the second Exchange and judges only its answer.
        // That request goes out only after an accepted first reply, and a failure in either step
        // starts again from ENQ.
        both = accepted(Answer) && (Exchange(QByteArray(1, 0x11), terminators, 2), accepted(Answer));
    }
    // An accepted ACK is shorter than three characters and carries no weight, so it ends here.
    if (!both || Answer.size() < 3)
        return false;
    switch (Answer.at(2)) {
    case 'F':
        message = WeightTr("Βάρος εκτός ορίων");
        return false;
    case 'U':
        message = WeightTr("Το βάρος δεν σταθεροποιήθηκε");
        return false;
    default:
        break;
    }
    // The sign is tested before the 'S' state, so a negative weight gets its own message whatever
    // the third character is, apart from 'F' and 'U'.
    if (Answer.size() > 3 && Answer.at(3) == '-') {
        message = WeightTr("Το βάρος ειναι αρνητικό");
        return false;
    }
    if (Answer.at(2) != 'S')
        return false;
    // Characters 5 to 10 hold the weight with its decimal mark: "01.250" gives 1.25.
    weight = ParseWeight(Chars(Answer, 5, 10));
    if (weight == 0) {
        message = WeightTr("Μηδενικό βάρος");
        return false;
    }
    return true;
}

void RegisterScaleDrivers(TPeripheralRegistry &registry)
{
    // Each entry is a factory, so no driver or port object exists until the registry is asked for
    // one. The keys must match the codes that the constructors look up in CheckoutScaleModels().
    registry.Scales[1] = [](T_PointOfSalesDM &) { return std::make_unique<TDigi788DM>(); };
    registry.Scales[2] = [](T_PointOfSalesDM &) { return std::make_unique<TMettlerToledoDM>(); };
    registry.Scales[3] = [](T_PointOfSalesDM &) { return std::make_unique<TFX130CScaleDM>(); };
    registry.Scales[4] = [](T_PointOfSalesDM &) { return std::make_unique<TBizerbaCS300ScaleDM>(); };
    registry.Scales[5] = [](T_PointOfSalesDM &) { return std::make_unique<TDigiDS700EDM>(); };
    registry.Scales[6] = [](T_PointOfSalesDM &) { return std::make_unique<TDigiDS980ScaleDM>(); };
    registry.Scales[7] = [](T_PointOfSalesDM &) { return std::make_unique<TEpelsaScaleDM>(); };
    registry.Scales[8] = [](T_PointOfSalesDM &) { return std::make_unique<TG310ScaleDM>(); };
    registry.Scales[9] = [](T_PointOfSalesDM &) { return std::make_unique<TDigiDS782DM>(); };
    registry.Scales[10] = [](T_PointOfSalesDM &) { return std::make_unique<TDigiDS984DM>(); };
    registry.Scales[11] = [](T_PointOfSalesDM &) { return std::make_unique<TAclasPS1ScaleDM>(); };
}
