/*
 * Drives a fiscal printer by turning each operation into a text command for a control object and
 * reading values out of its comma-separated answer. Commands pass through SendCommand, which
 * resets LastError and ControlAnswer, then either keeps the answer or records the failure. The
 * reading methods cut ControlAnswer by field or by column, so a value must be taken before the
 * next command clears it. Tables take another way: the control writes a file, readTable loads it
 * into FileLines, and single lines are put into ControlAnswer so that the same field splitter
 * serves them.
 */
#include "TSaremaXSDM.h"

#include <core/appfolder.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <array>
#include <cmath>
#include <exception>

namespace sarema_xs {

const QString openMarker = QStringLiteral("$open$");
const QString keyReg = QStringLiteral("KEY REG");

// The position is the code: an entry added or removed in the middle shifts the text of every later
// code. The size also sets the upper limit in OpenErrorText.
constexpr std::array<const char *, 33> openErrors {
    "SO NOT OPEN",
    "INITIALIZATION ERROR",
    "PROGRAMMING SESSION OPEN",
    "CONFIGURATION ECR READ ERROR",
    "ECR VERSION NOT SUPPORTED",
    "ECR NOT IN IDLE",
    "PROGRAMMING SESSION NOT OPEN",
    "ECR NOT IN REG POSITION",
    "EM-BOARD NOT INITALIZED ON ECR",
    "INVALID BATCH LINE",
    "FILE OPEN ERROR",
    "ERROR FILE OPEN ERROR",
    "LOG FILE OPEN ERROR",
    "ERRORS DURING EXECUTION OF FILE",
    "NO TRANSACTION OPEN",
    "ERRORS DURING EXECUTION",
    "NO SERVICE OBJECT FOUND",
    "SO ALREADY OPEN",
    "SO BUSY",
    "NO SERIAL PORT",
    "PROPERTY ERROR",
    "INVALID PARAMETERES",
    "INVALID PROPERTY",
    "PROPERTY GET IMPOSSIBLE",
    "CHIP-CARD ERROR",
    "CHIP-CARD NOT BLANK",
    "NO ECR SELECTED",
    "CONNECTION TIME-OUT",
    "MODEM ERROR",
    "BROADCAST ERROR",
    "INTERNAL ERROR : ECR STRING TOO BIG",
    "THE ECR IS WAITING FOR CONFIRMATION",
    "ECR MEMORY OVERFLOW",
};

QString notAvailableText()
{
    return QCoreApplication::translate("TSaremaXSDM",
        "Ο οδηγός επικοινωνίας της Sarema XS (CoEcrCom) δεν είναι διαθέσιμος "
        "σε αυτό το σύστημα");
}

// A text that goes between the quotes of a command: a quote of its own
// would end the field early and let the rest of the text add fields, so
// each becomes a blank.
QString quotedField(const QString &text)
{
    QString field = text;
    return field.replace(u'\'', u' ');
}

} // namespace sarema_xs

using namespace sarema_xs;

TEcrControlFactory &EcrControlFactory()
{
    // Built on the first call, so it is ready whatever the order in which other static objects
    // start. Callers get a reference and can install a factory through it; a driver looks at it
    // only in its constructor, so existing drivers keep the control they have.
    static TEcrControlFactory factory;
    return factory;
}

TSaremaXSDM::TSaremaXSDM(QObject *parent)
    : T_PointOfSalesDM(parent)
{
    ModelName = QStringLiteral("Sarema XS");
    m_settings.Mode = 2;
    PrintWidth = 32;
    DepartmentCount = 20;
    ParamFormKind = 14;
    // A control that cannot be made leaves the driver without one.
    try {
        // With no factory installed EcrControl stays null, which SendCommand, StartDevice and
        // CloseDevice test before using it.
        if (EcrControlFactory())
            EcrControl = EcrControlFactory()();
    } catch (const std::exception &) {
        EcrControl.reset();
    }
}

TSaremaXSDM::~TSaremaXSDM() = default;

QString TSaremaXSDM::OpenErrorText(qint32 code)
{
    // Codes count from 1 and the array from 0: code 1 gives "SO NOT OPEN", code 33 "ECR MEMORY
    // OVERFLOW", while 0 and 34 give an empty text.
    if (code < 1 || code > qint32(openErrors.size()))
        return QString();
    return QString::fromLatin1(openErrors[code - 1]);
}

QString TSaremaXSDM::FormatAmount(double value)
{
    return FloatToStrWithSeparator(value, u'.');
}

QString TSaremaXSDM::TableFileName()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("$ecrfile$"));
}

QString TSaremaXSDM::AnswerField(int n) const
{
    // Splitting gives one part more than there are commas: "A,B,C," has the fields A, B and C,
    // "A,B" has only A, and a text without a comma has none.
    const QStringList parts = ControlAnswer.split(u',');
    // The text after the last comma is never a field.
    const qsizetype fields = parts.size() - 1;
    if (fields <= 0 || n < 1)
        return QString();
    // A number past the end gives the last field, not an empty text: field 4 of "A,B," is B.
    return parts.at(std::min<qsizetype>(n, fields) - 1);
}

void TSaremaXSDM::failWith(const QString &text)
{
    // For failures the driver finds itself, where the control has given no code. LastError is
    // filled before OnErrorShown runs, so a handler can already read it.
    LastError = TPointOfSalesError { 1, -1, text };
    if (OnErrorShown)
        OnErrorShown();
}

void TSaremaXSDM::SetError(qint32 code, const QString &text)
{
    if (code == 0)
        return;
    QString shown = text;
    // With a code outside the table the marker itself stays as the shown text.
    if (text == openMarker && !OpenErrorText(code).isEmpty())
        shown = OpenErrorText(code);
    // The code is padded to four places: 28 from opening gives "CONNECTION TIME-OUT [  28]".
    LastError = TPointOfSalesError { 1, code, shown + QString::asprintf(" [%4d]", int(code)) };
    if (OnErrorShown)
        OnErrorShown();
}

bool TSaremaXSDM::SendCommand(const QString &text)
{
    // Both are cleared before anything can fail, so what they hold afterwards belongs to this
    // command alone. A caller that still needs an earlier error must copy it first, as StartDevice
    // does.
    LastError = TPointOfSalesError();
    ControlAnswer.clear();
    if (!EcrControl) {
        failWith(notAvailableText());
        return false;
    }
    TraceLine(QStringLiteral("SendCommand(+)"), text, 1);
    QString answer;
    const int result = EcrControl->Command(text, answer);
    TraceLine(QStringLiteral("SendCommand(-)"), QString::number(result) + u' ' + answer, 2);
    if (result == 0) {
        ControlAnswer = answer;
        return true;
    }
    // The answer to a refused command serves as the error text; ControlAnswer stays empty.
    SetError(result, answer);
    return false;
}

bool TSaremaXSDM::OpenDevice()
{
    // The control is opened in StartDevice.
    return true;
}

bool TSaremaXSDM::StartDevice()
{
    if (!EcrControl) {
        failWith(notAvailableText());
        return false;
    }
    const int opened = EcrControl->Open(QStringLiteral("PORT = 1"));
    bool result = false;
    TPointOfSalesError failure;
    if (opened == 0) {
        result = T_PointOfSalesDM::StartDevice();
        // Copied because the SendCommand below resets LastError.
        failure = LastError;
    }
    SendCommand(keyReg);
    // The REG position is set in every case; the start's own failure is what the caller sees.
    if (opened != 0)
        SetError(opened, openMarker);
    else if (!result)
        LastError = failure;
    return result;
}

bool TSaremaXSDM::IsConnected()
{
    // The probe is a real command, so it also replaces the last answer and error.
    return SendCommand(keyReg);
}

bool TSaremaXSDM::CloseDevice()
{
    return EcrControl && EcrControl->Close() == 0;
}

bool TSaremaXSDM::ReadDateTime()
{
    if (!SendCommand(QStringLiteral("INFO CODE=7")))
        return false;
    // Takes two digits at a column counted from 1, or -1 if they are no number. The answer "
    // 03/01/25 14:30" gives day 3, month 1, year 25, hour 14 and minute 30.
    const auto number = [this](int from) {
        bool ok = false;
        const int value = ControlAnswer.mid(from - 1, 2).toInt(&ok);
        return ok ? value : -1;
    };
    const QDate date(2000 + number(8), number(5), number(2));
    const QTime time(number(11), number(14), 0);
    // The year needs its own test: a failed read gives -1, and 2000 - 1 would pass as the valid
    // year 1999. With an unreadable date DeviceDateTime keeps its old value and the result is
    // still true, since only the command decides it.
    if (number(8) >= 0 && date.isValid() && time.isValid())
        DeviceDateTime = QDateTime(date, time);
    return true;
}

bool TSaremaXSDM::ReadFiscalNumber()
{
    if (!SendCommand(QStringLiteral("INFO CODE=1")))
        return false;
    FiscalNumber = ControlAnswer;
    return true;
}

bool TSaremaXSDM::ReadFirmwareVersion()
{
    if (!SendCommand(QStringLiteral("INFO CODE=3")))
        return false;
    FirmwareVersion = ControlAnswer;
    return true;
}

bool TSaremaXSDM::ReadReceiptNumbers()
{
    if (!SendCommand(QStringLiteral("INFO CODE=4")))
        return false;
    const QString last = AnswerField(4);
    bool ok = false;
    const int number = last.trimmed().toInt(&ok);
    // An answer without fields gives an empty text, which ends here too. Both receipt numbers then
    // stay as they were.
    if (!ok) {
        failWith(
            QCoreApplication::translate("TSaremaXSDM", "Μη αριθμητικός αριθμός απόδειξης από τη συσκευή: ")
            + last);
        return false;
    }
    // The last number keeps the device's text, the next one is computed and loses leading zeros:
    // "0077" is followed by "78".
    LastReceiptNo = last;
    NextReceiptNo = QString::number(number + 1);
    return true;
}

bool TSaremaXSDM::ReadReceiptState()
{
    if (!SendCommand(QStringLiteral("INFO CODE=4")))
        return false;
    // Only exactly "1" counts as open; other text, even "1" with a blank, reads as closed.
    ReceiptOpen = AnswerField(2) == u"1" ? 1 : 0;
    return true;
}

bool TSaremaXSDM::ReadDateAndNumbers()
{
    return ReadDateTime() && ReadReceiptState();
}

bool TSaremaXSDM::readTable(int number)
{
    // Emptied first, so that a refused command cannot leave the lines of an earlier table behind.
    FileLines.clear();
    if (!SendCommand(QStringLiteral("READ NUM=%1, FILE='%2'").arg(number).arg(TableFileName())))
        return false;
    QFile file(TableFileName());
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = ConvertCodePage(file.readAll(), CodePageWindowsGreek);
        FileLines = text.split(u'\n');
        for (QString &line : FileLines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        // A closing line break leaves an empty last entry: "a\r\nb\r\n" splits into three. Without
        // it FileLines.size() is the number of records, which the callers rely on.
        if (!FileLines.isEmpty() && FileLines.last().isEmpty())
            FileLines.removeLast();
    }
    return true;
}

bool TSaremaXSDM::ReadDepartments()
{
    const qint32 n = DepRec.Number;
    // Department 1 loads the table and the others are served from FileLines, so a run must begin
    // with 1. If the load fails the flag stays 0 and the departments after it return false without
    // a command.
    if (n == 1)
        DepartmentFileLoaded = readTable(1) ? 1 : 0;
    bool result = DepartmentFileLoaded != 0;
    if (result) {
        if (n >= 1 && n <= FileLines.size()) {
            // Lent to ControlAnswer so that AnswerField can split the line, and cleared below so
            // that it is not taken for an answer of the device.
            ControlAnswer = FileLines.at(n - 1);
            DepRec.Name = AnswerField(2).mid(6, 16).trimmed().left(19);
            bool ok = false;
            // The index is the sixth character of field 5; anything but a digit there gives 0.
            const int vat = AnswerField(5).mid(5, 1).toInt(&ok);
            DepRec.VatIndex = ok ? vat : 0;
            ControlAnswer.clear();
        } else {
            // The file the device wrote has no line for this department.
            result = false;
            failWith(QCoreApplication::translate("TSaremaXSDM",
                "Το τμήμα %1 δεν υπάρχει στον πίνακα τμημάτων "
                "της συσκευής")
                         .arg(n));
        }
    }
    // The last department ends the run, even if reading it failed: lines, flag and file go, and
    // the next run has to start at 1 again.
    if (n == DepartmentCount) {
        FileLines.clear();
        DepartmentFileLoaded = 0;
        QFile::remove(TableFileName());
    }
    return result;
}

bool TSaremaXSDM::ReadVatRates(TArrVatData &rates)
{
    const bool result = readTable(3);
    rates.clear();
    for (qsizetype i = 0; result && i < FileLines.size(); ++i) {
        // AnswerField drops what follows the last comma, so the added one keeps the final field of
        // a line that ends without a comma.
        ControlAnswer = FileLines.at(i) + u',';
        const double rate = TextToFloat(AnswerField(2).mid(6, 5).trimmed());
        // The first line goes to index 1, so three lines make an array of four. After a failed
        // read the array is empty.
        rates.resize(i + 2);
        rates[i + 1] = rate;
        ControlAnswer.clear();
    }
    FileLines.clear();
    QFile::remove(TableFileName());
    return result;
}

bool TSaremaXSDM::PrintXReport()
{
    const bool result = SendCommand(QStringLiteral("REPORT MODE=0"));
    // Sent only after a successful report, because it would clear the LastError that explains a
    // failed one. Its own failure does not change the result.
    if (result)
        SendCommand(keyReg);
    return result;
}

bool TSaremaXSDM::PrintZReport()
{
    return SendCommand(QStringLiteral("REPORT MODE=1"));
}

bool TSaremaXSDM::OpenDrawer()
{
    return SendCommand(QStringLiteral("FUNCTION FUNC=37"));
}

bool TSaremaXSDM::FeedPaper(qint32 lines)
{
    Q_UNUSED(lines);
    return SendCommand(QStringLiteral("FUNCTION FUNC=240"));
}

bool TSaremaXSDM::SetClerk(qint32 clerk)
{
    const bool result = SendCommand(QStringLiteral("FUNCTION NUMBER=%1, FUNC=39").arg(clerk));
    SendCommand(keyReg);
    return result;
}

bool TSaremaXSDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    if (kind != FiscalLineKind::Sale && kind != FiscalLineKind::Refund && kind != FiscalLineKind::Void
        && kind != FiscalLineKind::Discount)
        return T_PointOfSalesDM::SendLine(kind, line);
    try {
        const QString description = quotedField(line.Description.left(PrintWidth));
        QString command;
        if (Settings().PrintMode == 0) {
            switch (kind) {
            case FiscalLineKind::Sale:
                // The description and the price are filled in by one arg() call, so a "%3" inside
                // a description is not mistaken for the place of the price.
                command = QStringLiteral("SALE DPT=%1, DESCR='%2', PRICE=%3")
                              .arg(line.Department)
                              .arg(description, FormatAmount(line.Price));
                // A quantity of 1 is left out; 2.5 adds ", QTY=2.5".
                if (line.Quantity != 1)
                    command += QStringLiteral(", QTY=") + FormatAmount(line.Quantity);
                break;
            case FiscalLineKind::Refund:
                command = QStringLiteral("SALE DPT=%1, REFUND=1 , PRICE=%2")
                              .arg(line.Department)
                              .arg(FormatAmount(line.Price));
                break;
            case FiscalLineKind::Void:
                command = QStringLiteral("SALE DPT=%1, VOID=1 , PRICE=%2")
                              .arg(line.Department)
                              .arg(FormatAmount(line.Price));
                break;
            // Only Discount gets here, since the check at the top lets just four kinds through.
            default:
                command = QStringLiteral("DISC VALUE=") + FormatAmount(line.Value);
                break;
            }
        }
        return SendCommand(command);
    } catch (const std::exception &) {
        return false;
    }
}

bool TSaremaXSDM::SubtotalDiscount(const QString &text, double amount)
{
    Q_UNUSED(text);
    // The sign is dropped: -2.5 and 2.5 both send "DISC VALUE=2.5, SUBTOT=1".
    return SendCommand(QStringLiteral("DISC VALUE=%1, SUBTOT=1").arg(FormatAmount(std::abs(amount))));
}

void TSaremaXSDM::SendFooter()
{
    QString text = FooterLines.Text();
    if (text.isEmpty())
        return;
    // Line breaks become commas so that AnswerField can pick out the lines: "Thanks\r\nBye" turns
    // into "Thanks,Bye,". Both lines must be copied before SendCommand clears ControlAnswer.
    ControlAnswer = text.replace(QStringLiteral("\r\n"), QStringLiteral(",")) + u',';
    const QString line1 = quotedField(AnswerField(1).left(PrintWidth));
    const QString line2 = quotedField(AnswerField(2).left(PrintWidth));
    SendCommand(QStringLiteral("FOOTER L1='%1', L2='%2'").arg(line1, line2));
}

bool TSaremaXSDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
    const QString &text2, bool useDefaultNames, double amount)
{
    Q_UNUSED(name);
    Q_UNUSED(cardTerminal);
    Q_UNUSED(text1);
    Q_UNUSED(text2);
    Q_UNUSED(useDefaultNames);
    // The outcome of the footer does not hold up the payment: CLOSE follows in any case and alone
    // decides the result and LastError.
    SendFooter();
    return SendCommand(QStringLiteral("CLOSE TEND=%1, AMOUNT=%2").arg(kind).arg(FormatAmount(amount)));
}

bool TSaremaXSDM::CloseReceiptCash()
{
    // True means that both commands were accepted, not that the receipt is closed; ReceiptOpen
    // tells that.
    return SendCommand(keyReg) && ReadReceiptState();
}

bool TSaremaXSDM::CancelReceipt()
{
    // The chain stops at the first refused command, leaving its error in LastError and ReceiptOpen
    // unchanged.
    return SendCommand(QStringLiteral("FUNCTION FUNC=0")) && SendCommand(QStringLiteral("FUNCTION FUNC=58"))
        && SendCommand(QStringLiteral("FUNCTION FUNC=49")) && ReadReceiptState();
}

TSaremaFirstFiscalDM::TSaremaFirstFiscalDM(QObject *parent)
    : TSaremaXSDM(parent)
{
    // Runs after the base constructor and replaces only the name; print width, department count
    // and control stay as set there.
    ModelName = QStringLiteral("Sarema First");
}
