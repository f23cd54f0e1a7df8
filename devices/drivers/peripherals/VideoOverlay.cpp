/*
 * Turns receipt events into fixed-width text and writes it to a serial port. SendMonitorRec passes
 * a record to MonitorText, which chooses a layout by EventCode and asks LineKindLabel for the
 * label above a sale line; the result is converted to the Greek code page before it is written.
 * OpenMonitor has to succeed first, since records are sent only while the port is open. The width
 * and the two end texts set in the constructor shape the output.
 */
#include "VideoOverlay.h"

#include "PeripheralPort.h"

#include <core/appfolder.h>
#include <core/numbers/NumberFormat.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/text/textfiles.h>
#include <devices/serial/PosSerialPort.h>

#include <QCoreApplication>
#include <QDir>

#include <exception>

namespace VideoOverlayText {

QString OverlayTr(const char *text)
{
    return QCoreApplication::translate("TCleverEyeDataModule", text);
}

// A number as "%w.2f" with the program's decimal separator.
QString Amount(double value, int width)
{
    // The padding does not cut: 3.5 at width 6 becomes two blanks and 3.50, while 12345.67 keeps
    // its eight characters and makes the line longer.
    return QString::number(value, 'f', 2)
        .replace(u'.', ProgramNumberFormat().decimalSeparator)
        .rightJustified(width, u' ');
}

} // namespace VideoOverlayText

using namespace VideoOverlayText;

TCleverEyeDataModule::TCleverEyeDataModule(QObject *parent) : T_MonitorDM(parent), ComPort(new PosSerialPort(this))
{
    Width = 50;
    LineEndText = QStringLiteral("\r\n");
    ReceiptEndText = QStringLiteral("\x1b" "i");
}

QString TCleverEyeDataModule::LineKindLabel(int kind)
{
    switch (kind) {
    case 1:
        return OverlayTr("*** ΑΚΥΡΩΣΗ ΕΙΔΟΥΣ");
    case 2:
    case 6:
    case 9:
        return OverlayTr("ΕΚΠΤΩΣΗ");
    case 3:
        return OverlayTr("*** ΕΠΙΣΤΡΟΦΗ");
    case 4:
        return OverlayTr("ΠΡΟΣΑΥΞΗΣΗ");
    case 5:
        return OverlayTr("ΕΚΠΤΩΣΗ ΚΟΥΠΟΝΙΟΥ");
    case 7:
        return OverlayTr("ΕΚΠΤΩΣΗ STICKER");
    case 8:
        return OverlayTr("ΕΚΠΤΩΣΗ ΔΩΡΟΥ");
    case 10:
        return OverlayTr("ΕΚΠΤΩΣΗ BONUS");
    case 12:
        return OverlayTr("ΑΚΥΡΩΣΗ ΕΚΠΤΩΣΗΣ");
    default:
        // Kinds such as 0, 11 or 21 give an empty string, and MonitorText then leaves out the
        // label line.
        return kind >= 13 && kind <= 20 ? OverlayTr("ΑΚΥΡΩΣΗ") : QString();
    }
}

QString TCleverEyeDataModule::MonitorText(const TMonitorRec &record) const
{
    QString rule;
    AppendChars(u'-', Width, rule);
    rule += LineEndText;
    const auto centred = [this](const QString &text) -> QString {
        QString result;
        AlignText(text, u' ', result, 2);
        return result + LineEndText;
    };
    switch (record.EventCode) {
    case 100:
        return centred(record.DocumentKind) + OverlayTr("Αριθμός: ") + record.ReceiptNo + LineEndText + OverlayTr("Χειριστής: ")
            + record.Cashier + LineEndText + OverlayTr("Ημερομηνία-Ώρα: ") + record.DateTime + LineEndText + OverlayTr("Ταμείο: ")
            + record.UserId + LineEndText + OverlayTr("Πελάτης: ") + record.CustomerTaxNumber + LineEndText + rule;
    case 101:
        // The six Greek letters and 44 columns fill the 50 of the line; a translated label of
        // another length shifts the amount.
        return rule + OverlayTr("ΣΥΝΟΛΟ") + Amount(record.ReceiptValue, 44) + LineEndText;
    case 102:
        // The first word's last letter is a Latin H, as the overlay has always shown it.
        return rule + centred(OverlayTr("*** ΑΚΥΡΩΣH ΑΠΟΔΕΙΞΗΣ ***")) + rule + ReceiptEndText;
    case 103:
        // 43 for the name, a blank and 6 for the amount make 50.
        return record.PaymentName.left(43).leftJustified(43, u' ') + u' ' + Amount(record.PaymentAmount, 6)
            + LineEndText;
    case 104:
        return ReceiptEndText;
    default:
        break;
    }
    // Codes outside 100 to 104 are sale lines, and the code itself is the line kind.
    QString text;
    const QString label = LineKindLabel(record.EventCode);
    if (!label.isEmpty())
        text = label + LineEndText;
    // The columns add up to 50: 28 + 6 + 3 + 6 + 1 + 6. Amounts above 999.99 need more than 6.
    return text + record.Description.left(28).leftJustified(28, u' ') + Amount(record.Quantity, 6)
        + QStringLiteral(" x ") + Amount(record.Price, 6) + u' ' + Amount(record.Value, 6) + LineEndText;
}

void TCleverEyeDataModule::SendMonitorRec(const TMonitorRec &record)
{
    if (!ComPort->IsOpen())
        return;
    const QByteArray bytes = ConvertCodePage(MonitorText(record), CodePageWindowsGreek);
    ComPort->Write(bytes);
    // Logs the converted bytes, exactly as handed to the port.
    if (DebugSwitch())
        WritePrivateTextFile(QDir(ProgramFolder()).filePath(QStringLiteral("monitor.txt")), bytes, true);
}

bool TCleverEyeDataModule::OpenMonitor()
{
    // With fewer than five bytes the previous Descriptor stays as it was.
    if (Params.size() < 5)
        return false;
    Descriptor = Params.left(5);
    return OpenDescriptorPort(*ComPort, Descriptor);
}

bool TCleverEyeDataModule::CloseMonitor()
{
    try {
        CloseDescriptorPort(*ComPort);
    } catch (const std::exception &) {
    }
    return false;
}
