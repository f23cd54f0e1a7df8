/*
 * Sends a finished text report to a file, to a printer as raw bytes, or to a printer as drawn A4
 * pages. OutputReportText picks the route by the job's kind. Both printer routes first call
 * ResolveReportPrinter, which changes the current printer; DrawOnPrinter relies on that, as it
 * takes its printer from CurrentPrinterName. The printer list and the drawing function sit behind
 * replaceable function objects.
 */
#include "RetailReportOutput.h"

#include <framework/printing/a4/A4Layout.h>
#include <framework/printing/a4/A4Page.h>
#include <framework/printing/printers/PrinterPath.h>

#include <core/appfolder.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/rawprinting.h>
#include <core/text/textfiles.h>
#include <core/text/textparsers.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TRetailReportForm", text);
}

void Warn(const QString &text)
{
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}

// Only a to z change, by subtracting 32 (97 becomes 65). Greek letters keep their case, so printer
// names that differ in the case of those do not match.
QString AsciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return upper;
}

bool DrawOnPrinter(const QString &title, const QString &text)
{
    TA4Layout layout;
    ParseA4Layout(QString(), layout);
    // A fixed-width font keeps columns that are aligned with spaces in line.
    if (!layout.Areas.isEmpty()) {
        A4Area &area = layout.Areas.first();
        area.FontName = QStringLiteral("Courier New");
        area.PointSize = 8;
        area.TextColor = 0;
        area.Bold = false;
        area.Italic = false;
        area.Transparent = true;
    }
    // DrawA4Page takes the layout as text, so the changed layout is written back to that form.
    const QString layoutText = FormatA4Layout(layout);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(CurrentPrinterName());
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QStringList parts = text.split(QChar(12));
    for (qsizetype p = 0; p < parts.size(); ++p) {
        QString part = parts.at(p);
        // The form feed is expected at the end of a line, so the CR LF after it opens the next
        // part and is cut off: "A", form feed, CR LF, "B" gives the pages "A" and "B". The new
        // page comes before the empty check, so an empty part after a form feed still yields a
        // blank page.
        if (p > 0) {
            part.remove(0, 2);
            printer.newPage();
        }
        if (part.isEmpty())
            continue;
        part.remove(u'\r');
        QStringList lines = part.split(u'\n');
        // Text ending in a line feed splits into one empty entry too many, which would count as an
        // extra line.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        DrawA4Page(painter, 0, 0, QString(), QString(), QByteArray(), layoutText, lines, 0, -1, 0);
    }
    return painter.end();
}

} // namespace

QString ReportLinesText(const TReportLines &lines)
{
    QString text;
    for (const TReportLine &line : lines)
        text += line.Text + QStringLiteral("\r\n");
    return text;
}

QString ReportFileStamp(const QDateTime &now, bool withSeconds)
{
    return now.toString(withSeconds ? QStringLiteral("ddMMyyhhmmss") : QStringLiteral("ddMMyyhhmm"));
}

// For example "27,64,x,10" gives the bytes 27 and 64 and stops at x, and a code of 300 becomes 44.
// A number that does not fit 64 bits also ends the list.
QByteArray PrinterCommandText(const QString &command)
{
    QByteArray codes;
    qsizetype pos = 0;
    QString field;
    while (pos < command.size()) {
        NextCsvToken(pos, command, field, u',');
        if (field.isEmpty() || !IsNumericText(field, false))
            break;
        bool ok = false;
        const qulonglong code = field.toULongLong(&ok);
        if (!ok)
            break;
        codes.append(char(code % 256));
    }
    return codes;
}

// Returns a reference to the stored function, so assigning to it replaces the source for later
// calls. The list is asked for anew on each use.
TInstalledPrinters &InstalledPrinterNames()
{
    static TInstalledPrinters names = [] { return QPrinterInfo::availablePrinterNames(); };
    return names;
}

bool SelectNamedPrinter(const QString &printerName)
{
    if (printerName.isEmpty())
        return false;
    const QString wanted = AsciiUpper(printerName);
    const QStringList names = InstalledPrinterNames()();
    for (const QString &name : names) {
        if (AsciiUpper(name) == wanted) {
            // Sets the name as the system spells it, not as the caller wrote it.
            SetCurrentPrinterName(name);
            return true;
        }
    }
    return false;
}

// The bytes are filled before the printer is selected, so they may hold text even when the result
// is false.
bool ResolveReportPrinter(fb::Transaction &transaction, int printerId, const QString &text, QByteArray &bytes)
{
    const std::optional<TPrinterDefinition> printer = ReadPrinterDefinition(transaction, printerId);
    if (!printer) {
        Warn(tr("Δεν βρέθηκε ο εκτυπωτής"));
        return false;
    }
    switch (printer->Data.CodePageIndex) {
    case 1:
        bytes = ConvertCodePage(text, CodePageDosGreek);
        break;
    case 2:
        bytes = ConvertCodePage(text, CodePageDosGreek2Alt);
        break;
    default:
        bytes = ConvertCodePage(text, CodePageNone);
        break;
    }
    return SelectNamedPrinter(printer->Path);
}

// Holds DrawOnPrinter until another function is assigned through the reference.
TGraphicPrinter &GraphicReportPrinter()
{
    static TGraphicPrinter printer = DrawOnPrinter;
    return printer;
}

bool PrintTextGraphic(const QString &title, const QString &text)
{
    return GraphicReportPrinter()(title, text);
}

bool OutputReportText(fb::Transaction &transaction, const TReportOutputJob &job, const QString &text,
                      const QDateTime &now)
{
    const QString title = QStringLiteral("Orvanta Kestrano");
    switch (job.OutputKind) {
    case 1: {
        // The stamp has no seconds in the daily report: a second report of one
        // kind within the same minute writes over the first.
        const QString name = job.FilePrefix + ReportFileStamp(now, job.StampSeconds) + QStringLiteral(".txt");
        if (WriteTextFile(QDir(ProgramFolder()).filePath(name), ConvertCodePage(text, CodePageNone), false) != 0) {
            Warn(tr("H δημιουργία του αρχείου ") + name + tr(" απέτυχε"));
            return false;
        }
        return true;
    }
    case 2: {
        QByteArray bytes;
        // A missing printer row shows two warnings, the one from ResolveReportPrinter and this
        // one; a printer that is not installed shows only this one.
        if (!ResolveReportPrinter(transaction, job.PrinterId, text, bytes)) {
            Warn(tr("Σφάλμα Εκτυπωτή"));
            return false;
        }
        // Added after the conversion, so the command codes reach the printer unchanged by the code
        // page.
        if (job.SendPrinterCommand)
            bytes += PrinterCommandText(job.PrinterCommand);
        QString errorText;
        if (!PrintRawData(title, bytes, errorText)) {
            if (job.WarnRawFailure) {
                if (!errorText.isEmpty())
                    Warn(errorText);
                Warn(tr("Η εκτύπωση απέτυχε"));
            }
            return false;
        }
        return true;
    }
    case 3: {
        QByteArray bytes;
        // Needed here for selecting the printer that PrintTextGraphic then draws on; the bytes are
        // not used.
        if (!ResolveReportPrinter(transaction, job.PrinterId, text, bytes)) {
            Warn(tr("Σφάλμα Εκτυπωτή"));
            return false;
        }
        // Pages are drawn from the text itself; the code page only matters for raw bytes.
        if (!PrintTextGraphic(title, text)) {
            Warn(tr("Η εκτύπωση απέτυχε"));
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}
