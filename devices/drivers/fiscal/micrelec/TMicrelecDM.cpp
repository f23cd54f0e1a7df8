// The operations of the driver interface on the Micrelec protocol: each
// builds one command text and sends it with PosWrite.
#include "TMicrelecDM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/environment.h>

#include <QDate>
#include <QTime>

#include <cmath>
#include <exception>
#include <limits>

TMicrelecDM::TMicrelecDM(QObject *parent) : T_AsynchPointOfSalesDM(parent)
{
    ModelName = QStringLiteral("MICRELEC POS");
    m_settings.Mode = 2;
    ParamFormKind = 3;
    DepartmentCount = 55;
    ClerkCount = 20;
    PrintWidth = 40;
    Capabilities = 32;
    BusyCode = 26;
    // These indexes count from 0 while settingsByte counts from 1. Entry 12 is therefore parameter
    // 13, and with these defaults OpenDevice leaves PollStatusFirst at 0.
    DefaultParams = QByteArray(16, '\0');
    DefaultParams[1] = 6;
    DefaultParams[3] = 1;
    DefaultParams[4] = 1;
    DefaultParams[5] = 1;
    DefaultParams[12] = 1;
    installReceiveHandler();
}

TMicrelecDM::~TMicrelecDM() = default;

quint8 TMicrelecDM::settingsByte(int n) const
{
    // n counts from 1. A parameter outside the stored block reads as 0, so a short block behaves
    // like one filled up with zeros.
    return n >= 1 && n <= Settings().Params.size() ? quint8(Settings().Params.at(n - 1)) : 0;
}

int TMicrelecDM::currencyDecimals() const
{
    return ProgramNumberFormat().currencyDecimals;
}

bool TMicrelecDM::sendChecked(const QString &command)
{
    // Accepted means both that the write succeeded and that the answer left no failure in
    // LastError.
    return PosWrite(command) && LastError.Failed == 0;
}

bool TMicrelecDM::OpenDevice()
{
    const bool opened = T_AsynchPointOfSalesDM::OpenDevice();
    // The handler and the flags below are set whether or not the port opened; only the return
    // value tells the caller.
    installReceiveHandler();
    CommandInProgress = 0;
    SendEnqFirst = 1;
    // Both options are stored inverted: a parameter of 0, or a missing one, switches the option
    // on.
    PollStatusFirst = settingsByte(13) == 0 ? 1 : 0;
    ReadFilesAtClose = settingsByte(14) == 0 ? 1 : 0;
    return opened;
}

bool TMicrelecDM::StartDevice()
{
    QString command;
    if (Settings().Mode == 1)
        command = QStringLiteral("n/2/");
    else if (Settings().Mode == 2)
        command = QStringLiteral("n/1/");
    else
        return false;
    if (!PosWrite(command))
        return false;
    return T_AsynchPointOfSalesDM::StartDevice();
}

bool TMicrelecDM::IsConnected()
{
    // A command is already under way, so the line is in use; asking now would mix a second command
    // into it. The device is taken as connected.
    if (CommandInProgress != 0)
        return true;
    CommandInProgress = 1;
    bool connected = false;
    try {
        connected = ReadFiscalNumber();
    } catch (...) {
        // The flag has to drop on this path too. Left at 1, later calls would answer true without
        // asking the device, and DisplayText would stop sending.
        CommandInProgress = 0;
        throw;
    }
    CommandInProgress = 0;
    return connected;
}

bool TMicrelecDM::ReadDateTime()
{
    return PosWrite(QStringLiteral("t/")) && readDateTimeAnswer();
}

bool TMicrelecDM::readDateTimeAnswer()
{
    const QString date = AnswerField(1);
    const QString time = AnswerField(2);
    // Both fields must be exactly six digits, because the cuts below go by position.
    if (date.size() != 6 || time.size() != 6 || !IsNumericText(date, false) || !IsNumericText(time, false))
        return false;
    // The date comes as day, month, year: 050324 with time 143000 gives 5 March 2024, 14:30:00.
    // The century is fixed at 2000.
    const QDate day(2000 + date.mid(4, 2).toInt(), date.mid(2, 2).toInt(), date.left(2).toInt());
    const QTime clock(time.left(2).toInt(), time.mid(2, 2).toInt(), time.mid(4, 2).toInt());
    // Six digits can still name no real day, such as 310224. DeviceDateTime then keeps its earlier
    // value.
    if (!day.isValid() || !clock.isValid())
        return false;
    DeviceDateTime = QDateTime(day, clock);
    return true;
}

bool TMicrelecDM::readDateTimeRetried(int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!PosWrite(QStringLiteral("t/")))
            continue;
        if (readDateTimeAnswer())
            return true;
        // The pause follows an answer that could not be used; a failed write goes straight to the
        // next attempt.
        DelayTicks(6);
    }
    return false;
}

bool TMicrelecDM::ReadFiscalNumber()
{
    if (!PosWrite(QStringLiteral("a/")))
        return false;
    FiscalNumber = AnswerField(3) + AnswerField(1);
    return true;
}

bool TMicrelecDM::ReadReceiptNumbers()
{
    // The status comes first because the ReceiptOpen test below needs the current state.
    if (!QueryStatus() || !PosWrite(QStringLiteral("9/")))
        return false;
    qint32 n = ParseNumber(AnswerField(6));
    // Field 6 counts an open receipt already. With 57 and no open receipt, the last is 57 and the
    // next 58; with one open, the last is 56 and the next 57.
    if (ReceiptOpen == 0)
        ++n;
    LastReceiptNo = QString::number(n - 1);
    NextReceiptNo = QString::number(n);
    return true;
}

bool TMicrelecDM::QueryStatus()
{
    return PosWrite(QStringLiteral("?/"));
}

bool TMicrelecDM::ReadFirmwareVersion()
{
    if (!PosWrite(QStringLiteral("v/")))
        return false;
    FirmwareVersion = AnswerField(1) + u'/' + AnswerField(2);
    return true;
}

bool TMicrelecDM::ReadDepartments()
{
    // The caller sets DepRec.Number beforehand; the answer fills the name and VAT index of the
    // same record.
    if (!PosWrite(QStringLiteral("d/") + field(DepRec.Number)))
        return false;
    DepRec.Name = AnswerField(1).left(19);
    DepRec.VatIndex = ParseNumber(AnswerField(2));
    return true;
}

bool TMicrelecDM::ReadVatRates(TArrVatData &rates)
{
    if (!PosWrite(QStringLiteral("e/")))
        return false;
    rates.clear();
    // Index 0 is a filler, so that rates 1 to 5 sit at the index of their VAT class, as
    // ProgramVatRates expects.
    rates.append(0.0);
    for (int i = 1; i <= 5; ++i)
        rates.append(TextToFloat(AnswerField(i)));
    return true;
}

bool TMicrelecDM::PrintXReport()
{
    return reportThenStatus(QStringLiteral("x/1/"));
}

bool TMicrelecDM::PrintZReport()
{
    return reportInProgress({QStringLiteral("x/7/"), QStringLiteral("x/2/")});
}

bool TMicrelecDM::PrintClerkReport(qint32 clerk)
{
    Q_UNUSED(clerk);
    return PosWrite(QStringLiteral("x/6/"));
}

bool TMicrelecDM::OpenDrawer()
{
    return PosWrite(QStringLiteral("q/"));
}

bool TMicrelecDM::FeedPaper(qint32 lines)
{
    // One more than asked is sent: FeedPaper(1) puts 2 into the command.
    return PosWrite(QStringLiteral("w/") + field(lines + 1) + QStringLiteral("1/"));
}

bool TMicrelecDM::DisplayText(int line, const QString &text)
{
    // Display text is dropped while a command runs, and reported as shown, so that it cannot cut
    // into a report.
    if (CommandInProgress != 0)
        return true;
    return sendDisplayCommand(QStringLiteral("7/0/") + field(line) + field(EscapeField(PosLeftAligned(text, 20, 20))));
}

bool TMicrelecDM::sendDisplayCommand(const QString &command)
{
    // A reference into the link settings, so the change reaches PosWrite. It must be put back on
    // both paths, or later commands would also wait only 6 ticks.
    qint32 &wait = MicrelecLinkSettings().WaitTicks;
    const qint32 saved = wait;
    wait = 6;
    bool shown = false;
    try {
        shown = PosWrite(command);
    } catch (...) {
        wait = saved;
        throw;
    }
    wait = saved;
    return shown;
}

bool TMicrelecDM::SetDisplayScrollMessage(const QString &message, const QString &text2)
{
    return PosWrite(QStringLiteral("o/") + field(EscapeField(message.left(55))) + field(EscapeField(text2.left(20))));
}

bool TMicrelecDM::SetClerk(qint32 clerk)
{
    return PosWrite(QStringLiteral("1/") + field(clerk < 1 ? 1 : clerk));
}

bool TMicrelecDM::SendClerkName(const QString &name)
{
    return PosWrite(QStringLiteral("2/") + field(EscapeField(name).left(32)));
}

QString TMicrelecDM::footerParts(int count, int width)
{
    return lineParts(FooterLines, count, width);
}

QString TMicrelecDM::lineParts(const TPosText &lines, int count, int width)
{
    QString parts;
    for (int n = 1; n <= count; ++n) {
        if (n > lines.Count()) {
            // An unset line still takes its two fields, style and text; without them the fields
            // after it would move up.
            parts += QStringLiteral("//");
            continue;
        }
        const TPosLine line = lines.GetLine(n, true, 2);
        // Styles above 4 are sent as 0.
        const int style = line.Style > 4 ? 0 : line.Style;
        parts += field(style) + field(EscapeField(line.Text.left(width)));
    }
    return parts;
}

bool TMicrelecDM::ProgramFooterLines()
{
    return PosWrite(QStringLiteral("F/") + footerParts(3, 40));
}

QString TMicrelecDM::commentParts(int count, int width)
{
    return commentFields(count, width, true).join(QString());
}

QStringList TMicrelecDM::commentFields(int count, int width, bool blankForEmpty)
{
    // Escaping happens before the split, so the search below relies on the line breaks surviving
    // it.
    QString text = EscapeField(CommentLines.Text());
    QStringList fields;
    const QString lineEnd = QStringLiteral("\r\n");
    for (int n = 1; n <= count; ++n) {
        const qsizetype end = text.indexOf(lineEnd);
        // Only text closed by a line break counts as a line. Once none is left, the remaining
        // fields go out empty.
        if (end < 0) {
            fields << QStringLiteral("/");
            continue;
        }
        QString part = text.left(end).left(width);
        // With the flag set, an empty line inside the text becomes one blank, which keeps it apart
        // from an unused field. "A", an empty line and "B" with count 4 give A, a blank, B and an
        // empty field.
        if (part.isEmpty() && blankForEmpty)
            part = QStringLiteral(" ");
        fields << field(part);
        // Removes the whole line, not just the part that fitted, so the excess does not spill into
        // the next field.
        text.remove(0, end + 2);
    }
    return fields;
}

bool TMicrelecDM::SendCommentLines()
{
    // The maximum width means that comment lines are not cut here.
    return PosWrite(QStringLiteral("j/") + commentParts(3, std::numeric_limits<int>::max()));
}

bool TMicrelecDM::ProgramDepartments()
{
    // ReadDepartments overwrites both members with the device's values, so the new ones are saved
    // first.
    const QString name = DepRec.Name;
    const qint32 vat = DepRec.VatIndex;
    if (!ReadDepartments())
        return false;
    // The device's other settings are written back as read, but the write command takes them in
    // another order: fields 5, 3, 4.
    const QString rest = field(AnswerField(5)) + field(AnswerField(3)) + field(AnswerField(4));
    return PosWrite(QStringLiteral("D/") + field(DepRec.Number) + field(EscapeField(name.left(19))) + field(vat)
                    + rest);
}

bool TMicrelecDM::ProgramVatRates(const TArrVatData &rates)
{
    QString command = QStringLiteral("b/");
    // Index 0 is skipped, and a rate missing from a short list is programmed as 0.
    for (int i = 1; i <= 5; ++i)
        command += field(FormatAmount(i < rates.size() ? rates.at(i) : 0.0));
    return PosWrite(command);
}

QString TMicrelecDM::amountLine(const QString &description, double amount) const
{
    return PosLeftAligned(description, 20, 20) + PosFixed(amount, 14, currencyDecimals());
}

bool TMicrelecDM::sendItemLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    // Kinds other than refund and void go out as a sale.
    const QChar letter = kind == FiscalLineKind::Refund ? u'R' : kind == FiscalLineKind::Void ? u'V' : u'S';
    try {
        const QString description = line.Description.left(20);
        const double rate = GetVatRate(line.VatCode.isEmpty() ? QChar(u' ') : line.VatCode.at(0));
        if (Settings().PrintMode == 0) {
            return PosWrite(QStringLiteral("3/") + field(QString(letter)) + field(EscapeField(description))
                            + field(EscapeField(line.ExtraText)) + field(FormatAmount(line.Quantity))
                            + field(FormatAmount(line.Price)) + field(line.Department) + field(FormatAmount(rate)));
        }
        // The catch below also covers this call and the rate lookup, so a standard exception from
        // either becomes a failed line.
        return printItemLines(kind, line, rate);
    } catch (const std::exception &) {
        return false;
    }
}

bool TMicrelecDM::printItemLines(FiscalLineKind kind, const TFiscCmdRec &line, double rate)
{
    bool printed = true;
    if (kind == FiscalLineKind::Refund)
        printed = PrintLine(QStringLiteral("---- ΑΛΛΑΓΗ ----"), 3, 2);
    else if (kind == FiscalLineKind::Void)
        printed = PrintLine(QStringLiteral("--- ΔΙΟΡΘΩΣΗ ---"), 3, 2);
    // Each part prints only if the one before it did, so a failure stops the item and is what the
    // caller gets.
    if (printed && !line.QuantityText.isEmpty())
        printed = PrintLine(QStringLiteral("ΠΟΣΟΤΗΤΑ ") + line.QuantityText, 1, 0);
    if (printed) {
        // Refunds and voids are printed with the sign turned: a value of 5.00 appears as -5.00.
        const double value = kind == FiscalLineKind::Sale ? line.Value : -line.Value;
        printed = PrintLine(amountLine(line.Description, value) + u' ' + PosFixed(rate, 4, 1) + u'%', 1, 0);
    }
    if (printed && !line.ExtraText.isEmpty())
        printed = PrintLine(line.ExtraText, 1, 0);
    return printed;
}

bool TMicrelecDM::sendAdjustment(const TFiscCmdRec &line, double value, const QString &label, int kind,
                                 int textWidth)
{
    // The command tells the direction by kind, but the printed line needs a sign: kind 1 prints
    // 2.50 as it is, the other kinds as -2.50.
    if (Settings().PrintMode != 0)
        return PrintLine(amountLine(line.Description, kind == 1 ? value : -value), 1, 0);
    return PosWrite(QStringLiteral("4/") + field(FormatAmount(value))
                    + field(EscapeField(line.Description).left(textWidth)) + field(label) + field(kind)
                    + QStringLiteral("0/1/"));
}

bool TMicrelecDM::sendLineOfModel(FiscalLineKind kind, const TFiscCmdRec &line, int textWidth, int couponCode)
{
    const QString text = EscapeField(line.AdjustmentText).left(textWidth);
    switch (kind) {
    case FiscalLineKind::Sale:
    case FiscalLineKind::Refund:
    case FiscalLineKind::Void:
        return sendItemLine(kind, line);
    case FiscalLineKind::Discount:
        return sendAdjustment(line, line.Value, text, 0, textWidth);
    case FiscalLineKind::Markup:
        return sendAdjustment(line, std::fabs(line.Value), text, 1, textWidth);
    case FiscalLineKind::Coupon:
        return sendAdjustment(line, std::fabs(line.Value), QStringLiteral("ΚΟΥΠΟΝΙ"), couponCode, textWidth);
    }
    // Reached only for a value outside the listed kinds.
    return false;
}

bool TMicrelecDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    return sendLineOfModel(kind, line, 16, 2);
}

bool TMicrelecDM::SubtotalDiscount(const QString &text, double amount)
{
    Q_UNUSED(text);
    // The sign is dropped, so the caller may pass the discount as 5.00 or -5.00.
    const double value = std::fabs(amount);
    if (Settings().PrintMode != 0)
        return PrintLine(amountLine(QStringLiteral("ΕΚΠΤΩΣΗ"), -value), 1, 0);
    return PosWrite(QStringLiteral("4/") + field(FormatAmount(value)) + QStringLiteral("ΣΥΝΟΛ.ΕΚΠΤΩΣΗ//0/1/1/"));
}

bool TMicrelecDM::PrintTotal(const QString &receiptRef, double total)
{
    Q_UNUSED(receiptRef);
    if (Settings().PrintMode == 0)
        return true;
    return FeedPaper(1)
        && PrintLine(QStringLiteral("ΣΥΝΟΛΟ ΠΩΛΗΣΕΩΝ") + PosFixed(total, 20, currencyDecimals())
                         + QStringLiteral(" ΕΥΡΩ"),
                     2, 0)
        && FeedPaper(1);
}

void TMicrelecDM::refreshAfterPayment()
{
    // An open receipt means that more payments may follow, so time and numbers are read only once
    // it is closed. A failed clock read keeps the earlier LastReceiptTime.
    if (ReceiptOpen != 0)
        return;
    if (ReadDateTime())
        LastReceiptTime = DeviceDateTime;
    ReadReceiptNumbers();
}

bool TMicrelecDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                          const QString &text2, bool useDefaultNames, double amount)
{
    Q_UNUSED(cardTerminal);
    QString payName = EscapeField(name);
    const QString first = EscapeField(text1);
    const QString second = EscapeField(text2);
    const qint32 code = PaymentCode(kind, useDefaultNames);
    // The default name follows the mapped code: kind 4 with default names becomes 21 and gets the
    // name of codes 21 to 30.
    if (payName.isEmpty())
        payName = DefaultPaymentName(code);
    payName = payName.left(8);
    const QString texts = paymentTexts(first, second);

    if (Settings().PrintMode != 0)
        return PrintLine(PosLeftAligned(payName, 8, int(payName.size())) + PosFixed(amount, 32, currencyDecimals()),
                         1, 0);
    bool paid = PosWrite(QStringLiteral("5/") + field(code) + field(FormatAmount(amount)) + field(texts)
                         + QStringLiteral("1.00/") + field(payName));
    // An accepted command is not enough; the status query after it must succeed as well.
    if (paid)
        paid = QueryStatus();
    refreshAfterPayment();
    return paid;
}

bool TMicrelecDM::CloseReceiptCash()
{
    if (!QueryStatus())
        return false;
    // With no receipt open there is nothing to close, and that counts as success.
    if (ReceiptOpen == 0)
        return true;
    if (!PosWrite(QStringLiteral("9/")))
        return false;
    const double due = TextToFloat(AnswerField(7));
    // A payment is due while the payment phase has not begun, even for an amount of 0, or when
    // something is still owed. In the payment phase with nothing left, only the status is read.
    if (PaymentPhaseFlag == 0 || SignWithTolerance(due) > 0) {
        if (!Payment(QString(), 1, 0, QString(), QString(), true, due))
            return false;
    }
    return QueryStatus();
}

bool TMicrelecDM::CancelReceipt()
{
    return reportThenStatus(QStringLiteral("+/"));
}

bool TMicrelecDM::CutPaper()
{
    if (Settings().PrintMode == 0)
        return true;
    return PosWrite(QStringLiteral("k/"));
}

bool TMicrelecDM::PrintTextLine(const QString &text, quint8 style)
{
    return PrintLine(text, style, 0);
}

bool TMicrelecDM::PrintLine(const QString &text, quint8 style, int alignment)
{
    // Style 0 is replaced by 1 for both the layout and the command, so the two agree.
    const quint8 lineStyle = style == 0 ? 1 : style;
    // Blanks are squeezed first to save as much text as possible; what is still too long is cut.
    // Escaping comes last, after the layout has counted columns.
    QString line = SqueezeBlanks(text, PrintWidth).left(PrintWidth);
    line = EscapeField(FormatTextLine(line, lineStyle, alignment));
    return PosWrite(QStringLiteral("7/1/") + field(lineStyle) + field(line));
}

QString TMicrelecDM::paymentTexts(const QString &text1, const QString &text2)
{
    QString texts;
    if (!text1.isEmpty())
        texts += u' ' + text1;
    if (!text2.isEmpty())
        texts += u' ' + text2;
    // The limit includes the leading blank, so 29 characters of text fit. "A" and "B" give " A B",
    // and two empty texts give an empty field.
    return texts.left(30);
}

qint32 TMicrelecDM::PaymentCode(qint32 kind, bool useDefaultNames) const
{
    qint32 code = kind;
    // Default names fold the kinds into the first code of each group: 1 stays 1, 2 becomes 11, and
    // 3 to 6 become 21. Other kinds pass unchanged.
    if (useDefaultNames) {
        if (kind == 1)
            code = 1;
        else if (kind == 2)
            code = 11;
        else if (kind >= 3 && kind <= 6)
            code = 21;
    }
    // Codes outside 1 to 33 fall back to 1, so 40 is sent as 1.
    return code < 1 || code > 33 ? 1 : code;
}

QString TMicrelecDM::DefaultPaymentName(qint32 code) const
{
    if ((code >= 1 && code <= 10) || code == 31)
        return QStringLiteral("ΜΕΤΡΗΤΑ");
    if (code >= 11 && code <= 20)
        return QStringLiteral("ΚΑΡΤΑ");
    if (code >= 21 && code <= 30)
        return QStringLiteral("ΕΠΙΤΑΓΗ");
    return QString();
}

bool TMicrelecDM::startAfterMode(const QString &command)
{
    if (!PosWrite(command) || LastError.Failed != 0)
        return false;
    // The qualified name keeps the call from reaching a derived StartDevice, which could call back
    // into this method without end.
    return TMicrelecDM::StartDevice();
}

bool TMicrelecDM::reportThenStatus(const QString &command)
{
    return PosWrite(command) && QueryStatus();
}

bool TMicrelecDM::reportInProgress(std::initializer_list<QString> commands)
{
    // Saved rather than assumed 0, so a caller that already holds the flag still has it
    // afterwards. While it is 1, IsConnected and DisplayText send nothing between the report
    // commands.
    const quint8 saved = CommandInProgress;
    CommandInProgress = 1;
    bool printed = true;
    try {
        for (const QString &command : commands) {
            printed = PosWrite(command);
            if (!printed)
                break;
        }
        // The status is asked only after the commands went through; a refused one leaves the
        // result false.
        printed = printed && QueryStatus();
    } catch (...) {
        CommandInProgress = saved;
        throw;
    }
    CommandInProgress = saved;
    return printed;
}

bool TMicrelecDM::readNovaFirmwareVersion()
{
    // These models give their version in fields 4 and 5 of the a/ answer, the command that
    // ReadFiscalNumber also uses.
    if (!PosWrite(QStringLiteral("a/")))
        return false;
    FirmwareVersion = AnswerField(4).trimmed() + u'/' + AnswerField(5).trimmed();
    return true;
}

bool TMicrelecDM::readNovaPaymentName(bool trimmed)
{
    if (!PosWrite(QStringLiteral("y/") + field(PayRec.Number)))
        return false;
    const QString name = AnswerField(1);
    PayRec.Name = (trimmed ? name.trimmed() : name).left(19);
    return true;
}

bool TMicrelecDM::novaZReport(const QString &extraFields)
{
    const quint8 saved = CommandInProgress;
    CommandInProgress = 1;
    bool printed = false;
    try {
        // The second command is sent only if the first succeeded, and the status query only after
        // both.
        printed = PosWrite(QStringLiteral("x/7/") + extraFields) && PosWrite(QStringLiteral("x/2/") + extraFields)
            && QueryStatus();
    } catch (...) {
        // The flag goes back before the closing commands, so the two below run outside the
        // protected stretch, as on the normal path.
        CommandInProgress = saved;
        QueryStatus();
        PosWrite(QStringLiteral("x/10/") + extraFields);
        throw;
    }
    CommandInProgress = saved;
    QueryStatus();
    // Sent whether or not the report succeeded. Neither this result nor that of the query above
    // changes what is returned.
    PosWrite(QStringLiteral("x/10/") + extraFields);
    return printed;
}
