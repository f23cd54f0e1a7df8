/*
 * Turns receipt, report and query calls into binary commands on the serial port and decodes the
 * answers. A method builds its command and passes it to commandOk or ExecuteCommand, which frames
 * it, lets transmit send it and collect the answer, then has readAnswerStatus strip the status
 * pair and set LastError. What remains in AnswerData is the payload, to be used before the next
 * command overwrites it. Some state lasts between calls: SetClerk belongs before OpenReceipt, and
 * ReadFiscalNumber before SendStatusByte.
 */
#include "TStarSP300DM.h"

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <QCoreApplication>
#include <QtEndian>

#include <cmath>

namespace starsp300 {
const QByteArray prefix("\xE5\xF1\xFE", 3);
constexpr qint64 windowTicks = 4;
constexpr int firstAttemptWindows = 40;
constexpr int laterAttemptWindows = 7;
// The port is looked at this often while a window runs (milliseconds).
constexpr int pollMilliseconds = 3;

qint32 int32At(const QByteArray &data, qsizetype offset)
{
    // A field beyond the end of the answer reads as 0, so callers that must tell a missing field
    // from a zero check the size first.
    if (offset < 0 || offset + 4 > data.size())
        return 0;
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

// The text padded with blanks to the width and cut to it.
QByteArray fitted(const QByteArray &text, qsizetype width)
{
    return text.left(width).leftJustified(width, ' ');
}
} // namespace starsp300

TStarSP300DM::TStarSP300DM(QObject *parent) : T_AsynchPointOfSalesDM(parent)
{
    ModelName = QStringLiteral("STAR Fiscal SP300");
    m_settings.Mode = 2;
    DepartmentCount = 5;
    DefaultParams = QByteArray(16, '\0');
    DefaultParams[1] = 6;
    DefaultParams[3] = 1;
    DefaultParams[4] = 1;
    DefaultParams[5] = 1;
}

QByteArray TStarSP300DM::FrameCheck(const QByteArray &command)
{
    // For the command 45 42 the XOR is 07 and the sum 87; for a one-byte command both equal that
    // byte.
    quint8 x = 0;
    quint8 sum = 0;
    for (const char c : command) {
        x ^= quint8(c);
        sum = quint8(sum + quint8(c));
    }
    QByteArray check;
    check.append(char(x));
    check.append(char(sum));
    return check;
}

QByteArray TStarSP300DM::AmountBytes(double value)
{
    // nearbyint rounds in the default mode: to nearest, ties to even.
    const auto scaled = qint32(std::nearbyint(value * 100.0));
    // Quantities take this path too: 2 becomes 200 and goes out as C8 00 00 00. The scaled value
    // has to fit 32 bits, so the input must stay within about 21.4 million either way.
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(scaled, bytes.data());
    return bytes;
}

QString TStarSP300DM::ErrorText(int code)
{
    QString text;
    switch (code) {
    case 1:
        text = QStringLiteral("CheckSum Error");
        break;
    case 2:
        text = QStringLiteral("TimeOut Error");
        break;
    case 35:
        text = QCoreApplication::translate("TStarSP300DM", "Υπάρχει ανοικτή απόδειξη");
        break;
    case 60:
        text = QCoreApplication::translate("TStarSP300DM", "Δεν συμφωνεί το ΦΠΑ% τμήματος");
        break;
    // A code without a text still yields its number, 77 giving " [77]".
    default:
        break;
    }
    return text + QStringLiteral(" [") + QString::number(code) + u']';
}

quint8 TStarSP300DM::PaymentCode(qint32 kind, bool mapped)
{
    if (!mapped)
        return quint8(kind);
    switch (kind) {
    case 2:
        return 3;
    case 3:
        return 8;
    case 4:
    case 5:
        return 0x0A;
    case 6:
        return 0x09;
    // Kind 1 lands here: CloseReceiptCash pays with kind 1 and the mapping on, so its payment code
    // is 0.
    default:
        return 0;
    }
}

bool TStarSP300DM::ExecuteCommand(const QByteArray &command)
{
    const TExchangeScope detached(*this, TExchangeScope::Detach, {});
    // The check bytes cover the command alone, not the prefix.
    const QByteArray frame = starsp300::prefix + command + FrameCheck(command);
    // Without an answer the error state is not touched, so LastError still describes an earlier
    // command. Callers must look at the return value before LastError.
    if (!transmit(frame))
        return false;
    readAnswerStatus();
    return true;
}

bool TStarSP300DM::transmit(const QByteArray &frame)
{
    // The same frame goes out a second time if the first attempt brings no complete answer. The
    // waits last about 160 ticks (40 windows of 4) and then 28 (7 windows of 4).
    for (int attempt = 1; attempt <= 2; ++attempt) {
        AnswerData.clear();
        const qint64 written = ComPort->Write(frame);
        // A write result of zero or less must not disturb the byte count that the tests compare
        // with the device's own.
        if (written > 0)
            BytesWritten += written;
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(frame), 1);
        const int windows = attempt == 1 ? starsp300::firstAttemptWindows : starsp300::laterAttemptWindows;
        for (int window = 0; window < windows; ++window) {
            TTickTimer timer;
            NewTimer(timer, starsp300::windowTicks);
            // Reset for each window, so that the test below asks about silence in this window
            // alone.
            bool received = false;
            while (!TimerExpired(timer)) {
                if (!ComPort->WaitForInput(starsp300::pollMilliseconds))
                    continue;
                quint8 byte = 0;
                while (ComPort->ReadByte(byte)) {
                    AnswerData.append(char(byte));
                    ++BytesRead;
                    received = true;
                }
            }
            // The answer counts as complete once it holds at least the status pair and a whole
            // window has brought nothing new. Bytes arriving in window 3 and silence in window 4
            // end the wait after window 4; a single byte keeps it running.
            if (AnswerData.size() >= 2 && !received) {
                TraceLine(QStringLiteral("Answer"), EscapeForTrace(AnswerData), 2);
                return true;
            }
        }
        TraceLine(QStringLiteral("SendOK(*)"), QStringLiteral("TimeOut ") + EscapeForTrace(AnswerData), 0);
        if (OnTrace)
            OnTrace(99, QStringLiteral("TimeOut"), 0, 0);
        // Counts attempts, not commands: a command that is missed twice adds 2.
        ++CommCounters[4];
    }
    return false;
}

void TStarSP300DM::readAnswerStatus()
{
    // Cleared first, so a good answer also wipes the error of the command before it.
    PrinterError = 0;
    LastError = TPointOfSalesError();
    if (AnswerData.size() < 2)
        return;
    const auto lead = quint8(AnswerData.at(0));
    // With no ACK or NAK in front there is no status pair to strip: AnswerData stays whole and the
    // error state stays clear.
    if (lead != ACK && lead != NAK)
        return;
    PrinterError = quint8(AnswerData.at(1));
    // Removed before the error test, so the offsets used by the readers count from the first
    // payload byte in either case.
    AnswerData.remove(0, 2);
    if (PrinterError == 0)
        return;
    LastError = TPointOfSalesError{1, PrinterError, ErrorText(PrinterError)};
    if (OnErrorShown)
        OnErrorShown();
}

bool TStarSP300DM::commandOk(const QByteArray &command)
{
    // The order matters: LastError belongs to this command only once ExecuteCommand has returned
    // true.
    return ExecuteCommand(command) && LastError.Failed == 0;
}

QByteArray TStarSP300DM::lineText(const QString &text) const
{
    // Capitals keeping the accents first, then the printer's DOS Greek.
    const QString capitals = ConvertCodePage(ConvertCodePage(text, CodePageWindowsCapitals), CodePageWindowsGreek);
    // "γάλα" ends as 82 EA 8A 80, one byte per character, which lets fitted() count columns as
    // bytes.
    return ConvertCodePage(capitals, CodePageDosGreek);
}

bool TStarSP300DM::ReadDateTime()
{
    if (!ExecuteCommand(QByteArrayLiteral("#")) || AnswerData.size() < 6)
        return false;
    // The cast to quint8 keeps bytes above 127 from turning negative where char is signed.
    const auto at = [this](int i) { return int(quint8(AnswerData.at(i))); };
    // The payload runs hour, minute, second, day, month, year since 2000: 14 35 10 24 12 26 is
    // 14:35:10 on 24 December 2026.
    const QDate date(2000 + at(5), at(4), at(3));
    const QTime time(at(0), at(1), at(2));
    // An impossible value such as hour 25 fails the read and leaves DeviceDateTime as it was.
    if (!date.isValid() || !time.isValid())
        return false;
    DeviceDateTime = QDateTime(date, time);
    return true;
}

bool TStarSP300DM::ReadFiscalNumber()
{
    if (!ExecuteCommand(QByteArrayLiteral(" ")))
        return false;
    if (AnswerData.size() > 9)
        FiscalNumber = ConvertCodePage(AnswerData.left(10), CodePageDosGreek);
    // The byte after the ten characters of the number is kept for SendStatusByte to send back.
    if (AnswerData.size() > 10)
        IdentificationByte = quint8(AnswerData.at(10));
    return LastError.Failed == 0;
}

bool TStarSP300DM::ReadReceiptNumbers()
{
    if (!commandOk(QByteArrayLiteral("6")) || AnswerData.size() < 4)
        return false;
    qint32 n = starsp300::int32At(AnswerData, 0);
    // With no receipt open, an answer of 41 gives last 41 and next 42. With one open, n stays 41,
    // giving last 40 and next 41.
    if (ReceiptOpen == 0)
        ++n;
    LastReceiptNo = QString::number(n - 1);
    NextReceiptNo = QString::number(n);
    return true;
}

bool TStarSP300DM::ReadDateAndNumbers()
{
    // The day information is requested only after the base class read has succeeded.
    return T_AsynchPointOfSalesDM::ReadDateAndNumbers() && readDayInfo();
}

bool TStarSP300DM::readDayInfo()
{
    if (!commandOk(QByteArrayLiteral(",")))
        return false;
    // Low byte first: 7 and 1 give 7 + 1 * 256 = 263.
    if (AnswerData.size() >= 2)
        DayNumber = quint16(quint8(AnswerData.at(0)) | (quint8(AnswerData.at(1)) << 8));
    if (AnswerData.size() >= 5) {
        const QDate day(2000 + quint8(AnswerData.at(4)), quint8(AnswerData.at(3)), quint8(AnswerData.at(2)));
        // A missing or impossible date keeps the previous CurrentDay, and the read still succeeds.
        if (day.isValid())
            CurrentDay = day;
    }
    return true;
}

bool TStarSP300DM::ReadFirmwareVersion()
{
    if (!commandOk(QByteArrayLiteral(";")) || AnswerData.isEmpty())
        return false;
    // The high four bits are the version and the low four are dropped: 0x31 gives "v3.00".
    FirmwareVersion = u'v' + QString::number(quint8(AnswerData.at(0)) >> 4) + QStringLiteral(".00");
    return true;
}

bool TStarSP300DM::ReadDepartments()
{
    // No command is sent; a department simply uses the VAT index equal to its own number.
    DepRec.VatIndex = DepRec.Number;
    return true;
}

bool TStarSP300DM::ReadVatRates(TArrVatData &rates)
{
    // The same command as in readDayInfo, but the five rates sit at offsets 11 to 15, hence the 16
    // bytes required.
    if (!commandOk(QByteArrayLiteral(",")) || AnswerData.size() < 16)
        return false;
    // Slots 1 to 5 are written below; slot 0 is left to the caller.
    if (rates.size() < 6)
        rates.resize(6);
    for (int i = 1; i <= 5; ++i)
        rates[i] = quint8(AnswerData.at(10 + i));
    return true;
}

bool TStarSP300DM::PrintXReport()
{
    return commandOk(QByteArrayLiteral("\x90\x01"));
}

bool TStarSP300DM::PrintZReport()
{
    return commandOk(QByteArrayLiteral("\x99\x01"));
}

bool TStarSP300DM::OpenDrawer()
{
    return commandOk(QByteArrayLiteral("+"));
}

bool TStarSP300DM::FeedPaper(qint32)
{
    return commandOk(QByteArrayLiteral("'\x01"));
}

bool TStarSP300DM::SetClerk(qint32 clerk)
{
    // Nothing is sent here; OpenReceipt puts the number into its command.
    Clerk = clerk >= 1 && clerk <= 10 ? clerk : 1;
    return true;
}

bool TStarSP300DM::SendStatusByte()
{
    return commandOk(QByteArrayLiteral("E") + char(IdentificationByte));
}

bool TStarSP300DM::SendCommentLines()
{
    QByteArray command("8");
    for (int n = 1; n <= 3; ++n) {
        const QString text = CommentLines.GetLine(n, false, 0).Text;
        command += ConvertCodePage(text, CodePageDosGreek).leftJustified(40, ' ');
    }
    return commandOk(command);
}

bool TStarSP300DM::ProgramHeader()
{
    return true;
}

bool TStarSP300DM::OpenReceipt(const QString &, const QString &, const QString &)
{
    // With a nonzero PrintMode the call fails before anything reaches the printer.
    if (Settings().PrintMode != 0)
        return false;
    QByteArray command;
    command.append(char(0x60));
    command.append(char(Clerk));
    command.append(char(0x01));
    return commandOk(command);
}

bool TStarSP300DM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void: {
        const QByteArray description = lineText(line.Description);
        if (Settings().PrintMode != 0)
            return false;
        // An empty VAT code is looked up as a null QChar, since at(0) on an empty string is out of
        // range.
        const double rate = GetVatRate(line.VatCode.isEmpty() ? QChar() : line.VatCode.at(0));
        const bool sale = kind == FiscalLineKind::Sale;
        QByteArray command("d");
        command += AmountBytes(line.Quantity);
        command += starsp300::fitted(description, 25);
        // A negative rate, meaning a code outside the table, is sent as FF; other rates lose any
        // fraction. This byte sits at offset 30, after the letter, 4 quantity bytes and 25 of
        // description.
        command.append(char(rate < 0 ? 0xFF : int(rate)));
        command.append(char(line.Department));
        // Refund and void both carry a negative price, and this flag tells them apart. A price of
        // 1.50 goes out as 150 with flag 0 for a sale, -150 with 1 for a refund and -150 with 0
        // for a void.
        command.append(char(kind == FiscalLineKind::Refund ? 0x01 : 0x00));
        command += AmountBytes(sale ? line.Price : -line.Price);
        if (!commandOk(command))
            return false;
        // The item has already been accepted here, so a false result from this call concerns the
        // text alone.
        if (!line.ExtraText.isEmpty())
            return PrintTextLine(line.ExtraText, 1);
        return true;
    }
    case FiscalLineKind::Discount:
        if (Settings().PrintMode != 0)
            return false;
        return commandOk(QByteArrayLiteral("i") + AmountBytes(line.Value));
    default:
        return T_AsynchPointOfSalesDM::SendLine(kind, line);
    }
}

bool TStarSP300DM::Payment(const QString &, qint32 kind, qint32, const QString &, const QString &,
                           bool useDefaultNames, double amount)
{
    return commandOk(QByteArrayLiteral("o") + AmountBytes(amount) + char(PaymentCode(kind, useDefaultNames)));
}

bool TStarSP300DM::CloseReceiptCash()
{
    // A zero third byte means nothing is left to do. Any other outcome, a failed command included,
    // goes on to ask for the sums.
    if (commandOk(QByteArrayLiteral("0")) && AnswerData.size() >= 3 && AnswerData.at(2) == 0)
        return true;
    if (!commandOk(QByteArrayLiteral("1")))
        return false;
    // An answer too short for the amount due tells nothing to pay.
    if (AnswerData.size() < 44)
        return false;
    // 64 bits wide, so five 32-bit amounts cannot overflow the sum.
    qint64 paid = 0;
    for (const int offset : {4, 12, 20, 28, 36})
        paid += starsp300::int32At(AnswerData, offset);
    const qint32 due = starsp300::int32At(AnswerData, 40);
    // Pays when nothing has been paid yet or something is still due. A due of 1230 is passed as
    // 12.30, which AmountBytes turns back into 1230; 500 paid with 0 due falls through to false.
    if (paid == 0 || due > 0)
        return Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 1, 0, QString(), QString(), true, due / 100.0);
    return false;
}

bool TStarSP300DM::Subtotal(double)
{
    return commandOk(QByteArrayLiteral("g"));
}

bool TStarSP300DM::SubtotalDiscount(const QString &, double amount)
{
    if (Settings().PrintMode != 0)
        return false;
    // The sign is dropped, so -2 and 2 give the same discount.
    return commandOk(QByteArrayLiteral("k") + AmountBytes(std::abs(amount)));
}

bool TStarSP300DM::PrintTextLine(const QString &text, quint8 style)
{
    QByteArray converted = lineText(text);
    // Every character gets its own 'w' in front, so the 32 columns hold 16 characters. The width
    // is even, so the cut never splits a pair.
    if (style > 1) {
        QByteArray wide;
        for (const char c : std::as_const(converted)) {
            wide.append('w');
            wide.append(c);
        }
        converted = wide;
    }
    return ExecuteCommand(QByteArrayLiteral("q") + starsp300::fitted(converted, 32)) && LastError.Failed == 0;
}

bool TStarSP300DM::DisplayText(int line, const QString &text)
{
    if (line != 1)
        return false;
    QByteArray command;
    command.append(char(0x81));
    command += starsp300::fitted(ConvertCodePage(text, CodePageDosGreek), 16);
    return commandOk(command);
}
