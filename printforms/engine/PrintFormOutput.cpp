// Where a rendered print form goes: a fiscal printer's job queue, graphic pages
// on a printer or in a PDF file, or a raw job on a text printer.
#include "PrintFormEngine.h"

#include <devices/jobs/FiscalPrintQueue.h>
#include <framework/printing/a4/A4Page.h>
#include <framework/printing/printers/PrinterPath.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/text/rawprinting.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <exception>

namespace {

// Looks texts up under the engine's class name as translation context, so the free functions and
// the methods of this file share one set of translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("TPrintFormEngine", text);
}

void Warn(const QString &text)
{
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}

// Called from inside a catch handler, so a failing rollback is only traced and the caller still
// goes on to warn the user. The retaining rollback undoes the work but leaves the transaction open
// for its owner.
void RollBackQuietly(fb::Transaction &transaction)
{
    try {
        if (transaction.isActive())
            transaction.rollbackRetaining();
    } catch (const std::exception &error) {
        AddDebugTrace(QStringLiteral("PrintForm"), QString::fromUtf8(error.what()));
    }
}

} // namespace

QString PdfFileName(const QString &title)
{
    return PdfPrinterFileName(title);
}

// Returns a reference to the one stored function, so assigning to the result replaces the check
// for the whole program. The default rejects an empty name before asking Qt for the printer.
TPrintFormEngine::TPrinterExists &TPrintFormEngine::PrinterExists()
{
    static TPrinterExists exists = [](const QString &printerName) {
        return !printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull();
    };
    return exists;
}

// Settles where the run prints by trying the printer's path in a fixed order: the PDF printer's
// name, then a print queue of this computer, then the description of a fiscal printer. The first
// match wins, so a queue with the same name as a fiscal printer hides it.
bool TPrintFormEngine::loadPrinter()
{
    ++m_printerLoads;
    // Cleared before the lookup, so a failure leaves the output at None and print() then returns
    // false.
    m_fiscalPrinterId = 0;
    m_output = PrintFormOutputKind::None;
    const std::optional<TPrinterDefinition> printer = ReadPrinterDefinition(*m_transaction, m_printerId);
    if (!printer) {
        Warn(tr("Δεν βρέθηκε ο εκτυπωτής"));
        return false;
    }
    m_textMode = printer->Data.CodePageIndex;
    // The printer can only switch graphics off: a run that is already non-graphic stays so on a
    // graphics printer. The PDF output below does not depend on this flag.
    m_graphic = m_graphic && printer->Data.GraphicsPrinter != 0;
    m_printerName = printer->Path;
    if (m_printerName == PdfPrinterName()) {
        m_output = PrintFormOutputKind::PdfFile;
        return true;
    }
    if (PrinterExists()(m_printerName)) {
        m_output = m_graphic ? PrintFormOutputKind::GraphicPrinter : PrintFormOutputKind::TextPrinter;
        return true;
    }
    const QVariant fiscal = fb::SelectValue(*m_transaction,
                                            QStringLiteral("SELECT FPR_ID FROM FISCALPRINTER WHERE FPR_DESC = :NAME"),
                                            {{QStringLiteral("NAME"), m_printerName}});
    if (fiscal.isValid() && !fiscal.isNull()) {
        m_fiscalPrinterId = fiscal.toInt();
        m_output = PrintFormOutputKind::FiscalQueue;
        return true;
    }
    Warn(tr("Δεν βρέθηκε ο εκτυπωτής:") + m_printerName);
    return false;
}

// Renders the bound record once, in the branch that matches the output. The fiscal and graphic
// branches pass the result through PrintFormText, while the raw branch hands it over unchanged for
// PrintFormBytes to encode.
bool TPrintFormEngine::print(const QString &title)
{
    // The spooler's and the file's name: the Greek letters as the Latin keys
    // of the Greek keyboard.
    const QString jobTitle = ConvertCodePage(ConvertCodePage(title, CodePageGreekKeyboard), CodePageNone);
    switch (m_output) {
    case PrintFormOutputKind::FiscalQueue:
        return queueFiscalJob(PrintFormText(m_renderer.Render(m_lineCount, referenceCallback())));
    case PrintFormOutputKind::PdfFile:
    case PrintFormOutputKind::GraphicPrinter:
        // A PDF is drawn as pages even when m_graphic is off; a printer without graphics falls
        // through to the raw job.
        if (m_output == PrintFormOutputKind::PdfFile || m_graphic)
            return printGraphic(PrintFormText(m_renderer.Render(m_lineCount, referenceCallback())), jobTitle);
        [[fallthrough]];
    case PrintFormOutputKind::TextPrinter:
        return printRaw(m_renderer.Render(m_lineCount, referenceCallback()), jobTitle);
    default:
        return false;
    }
}

bool TPrintFormEngine::queueFiscalJob(const QString &text)
{
    bool inserted = false;
    try {
        QueueFiscalPrintJob(*m_transaction, m_fiscalPrinterId, text, m_recordId, m_kind);
        inserted = true;
        // Commits everything pending in the caller's transaction, not just the job. If the insert
        // itself throws, inserted is still false and the caller's earlier work is not rolled back
        // here.
        m_transaction->commitRetaining();
        return true;
    } catch (const std::exception &error) {
        AddDebugTrace(QStringLiteral("PrintForm"), QString::fromUtf8(error.what()));
        // A job whose commit failed must not reach the queue with a later commit
        // of the same transaction.
        if (inserted)
            RollBackQuietly(*m_transaction);
        Warn(tr("Η εργασία δεν καταχωρήθηκε στον φορολογικό εκτυπωτή: ") + m_printerName);
        return false;
    }
}

bool TPrintFormEngine::printGraphic(const QString &text, const QString &title)
{
    // Declared before the device because the PDF writer keeps a plain pointer to the file: on an
    // early return, locals are destroyed in reverse order, so the writer goes first.
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QPagedPaintDevice> device;
    if (m_output == PrintFormOutputKind::PdfFile) {
        const QString folder = PdfPrinterFolder();
        if (!QDir().mkpath(folder)) {
            Warn(tr("Δεν δημιουργήθηκε ο φάκελος: ") + folder);
            return false;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // run leaves an earlier PDF of the same name untouched.
        file = std::make_unique<QSaveFile>(QDir(folder).filePath(PdfFileName(title)));
        if (!file->open(QIODevice::WriteOnly)) {
            Warn(tr("Δεν δημιουργήθηκε το αρχείο: ") + file->fileName());
            return false;
        }
        auto pdf = std::make_unique<QPdfWriter>(file.get());
        pdf->setTitle(title);
        pdf->setResolution(300);
        device = std::move(pdf);
    } else {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(m_printerName);
        printer->setDocName(title);
        device = std::move(printer);
    }
    device->setPageSize(QPageSize(QPageSize::A4));
    // Only the value 1 gives landscape; any other value prints portrait.
    device->setPageOrientation(m_orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);

    // Character 12 is the form feed that separates the pages of the rendered text.
    QStringList pages = text.split(QChar(12));
    QPainter painter;
    if (!painter.begin(device.get())) {
        Warn(tr("Δεν βρέθηκε ο εκτυπωτής:") + m_printerName);
        return false;
    }
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QString page = pages.at(p);
        if (p > 0) {
            // Drops the two characters after the form feed, a line end in "A\r\n\f\r\nB\r\n",
            // which gives the pages "A" and "B". A page left empty is skipped before newPage(), so
            // a closing form feed with its line end adds no blank sheet.
            page.remove(0, 2);
            if (page.isEmpty())
                continue;
            device->newPage();
        }
        page.remove(u'\r');
        QStringList lines = page.split(u'\n');
        // The last line end leaves an empty entry after the split: "A\nB\n" gives "A", "B" and "".
        // Only that one is removed, so blank lines the form put before it stay.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        DrawA4Page(painter, 0, 0, m_qrText, m_barcodeText, m_mapText, m_a4Layout, lines, m_qrSize, -1, 0);
    }
    const bool drawn = painter.end();
    // The map text is drawn on each page of this job, so it is cleared only after the last one,
    // and the next job does not inherit it.
    m_mapText.clear();
    if (file) {
        // The painter has ended by now, and the writer must be gone before the file it points to
        // is committed. When drawing failed, commit() is not reached and the target file is not
        // replaced.
        device.reset();
        if (!drawn || !file->commit()) {
            Warn(tr("Δεν δημιουργήθηκε το αρχείο: ") + file->fileName());
            return false;
        }
        ShowMessageKind(tr("Το αρχείο PDF αποθηκεύτηκε: ") + QDir::toNativeSeparators(file->fileName()),
            QString(), MessageIcon::Information);
    }
    return drawn;
}

bool TPrintFormEngine::printRaw(const QString &text, const QString &title)
{
    // PrintRawData is given no printer, so the name has to be set before the call.
    SetCurrentPrinterName(m_printerName);
    QString errorText;
    if (PrintRawData(title, PrintFormBytes(text, m_textMode), errorText))
        return true;
    Warn(errorText);
    return false;
}
