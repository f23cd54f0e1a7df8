#pragma once

#include "RetRep.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace fb {
class Transaction;
}

// Where a finished POS text report goes: 1 a text file in the program folder,
// 2 raw bytes to the report printer, 3 a drawn A4 page on it; any other kind
// outputs nothing.
struct TReportOutputJob
{
    int OutputKind = 0;
    // PR_ID of the report printer.
    int PrinterId = 0;
    // Comma-separated character codes sent after a raw report.
    QString PrinterCommand;
    // Start of the file name ("RCash", "CReceipt", ...).
    QString FilePrefix;
    // The file stamp carries seconds (the receipt coupon's).
    bool StampSeconds = false;
    // The printer command follows a raw job (not for the coupon).
    bool SendPrinterCommand = true;
    // A failed raw job is told with "Η εκτύπωση απέτυχε" (not for the coupon).
    bool WarnRawFailure = true;
};

// The lines' texts, each followed by CR LF.
QString ReportLinesText(const TReportLines &lines);

// "ddmmyyhhnn", or "ddmmyyhhnnss" with seconds.
QString ReportFileStamp(const QDateTime &now, bool withSeconds);

// The characters of the comma-separated decimal codes (each modulo 256), up to
// the first empty or non-numeric field.
QByteArray PrinterCommandText(const QString &command);

// The names of the installed printers, in the printing system's order; tests
// replace it.
using TInstalledPrinters = std::function<QStringList()>;
TInstalledPrinters &InstalledPrinterNames();

// Makes the first installed printer whose name equals printerName (ASCII letters
// compared without case) the current printer; false when none matches.
bool SelectNamedPrinter(const QString &printerName);

// Finds printer printerId, converts text to its code page into bytes and selects
// it; warns "Δεν βρέθηκε ο εκτυπωτής" when the row is missing. False when the
// printer cannot be used.
bool ResolveReportPrinter(fb::Transaction &transaction, int printerId, const QString &text, QByteArray &bytes);

// Draws text on the current printer as A4 pages (a form feed starts a new page).
using TGraphicPrinter = std::function<bool(const QString &title, const QString &text)>;
TGraphicPrinter &GraphicReportPrinter();
bool PrintTextGraphic(const QString &title, const QString &text);

// Sends text to the output of job, telling failures with warning boxes. True when
// the output was made.
bool OutputReportText(fb::Transaction &transaction, const TReportOutputJob &job, const QString &text,
                      const QDateTime &now);
