/*
 * Draws laid-out report pages on a printer, into a PDF file or in a preview window. When printing,
 * the report produces its pages straight into a TPagePainter, which opens its painter at the first
 * page; the preview instead draws from pages already collected, since it may ask for them
 * repeatedly. Both ways end in DrawPage, which maps the page model's 96 pixels per inch to the
 * device's resolution. The preview window and the notice after a PDF are held in replaceable
 * function objects.
 */
#include "PagePainter.h"

#include "ListReport.h"

#include <framework/printing/printers/PrinterPath.h>

#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDir>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace {

// The page model counts 96 pixels to the inch: a width of 794 gives about 210 mm.
constexpr qreal MillimetresPerPixel = 25.4 / 96;

} // namespace

TPagePainter::TPagePainter(QPagedPaintDevice &device, const QFont &reportFont)
    : m_device(device)
    , m_font(reportFont)
{
}

// Ends a painter still active when no EndDocument came; painting has to end before the device is
// destroyed, so the device must outlive this object.
TPagePainter::~TPagePainter()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void TPagePainter::ApplyGeometry(QPagedPaintDevice &device, const TPageGeometry &geometry)
{
    // The paper is passed upright, shorter side first, because QPageLayout swaps the sides itself
    // for landscape. Paper of 1123 by 794 pixels thus becomes 210 by 297 mm plus the orientation.
    const QSizeF paper(std::min(geometry.Paper.width(), geometry.Paper.height()) * MillimetresPerPixel,
                       std::max(geometry.Paper.width(), geometry.Paper.height()) * MillimetresPerPixel);
    const QMarginsF margins = geometry.Margins * MillimetresPerPixel;
    device.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Millimeter),
                                     geometry.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                                     QPageLayout::Millimeter));
}

void TPagePainter::BeginDocument(const TPageGeometry &geometry)
{
    // The layout is set before the painter begins, since beginning already opens the first page.
    ApplyGeometry(m_device, geometry);
}

void TPagePainter::AddPage(const TReportPage &page)
{
    // Beginning the painter opens page one, so newPage is called only from the second page on. If
    // begin fails, the inactive painter is kept and later pages are skipped.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_device))
            return;
    } else if (!m_painter->isActive() || !m_device.newPage()) {
        return;
    }
    DrawPage(*m_painter, page, m_font, m_device.logicalDpiX() / 96.0);
}

void TPagePainter::EndDocument()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

// Scale is device dots per model pixel, 3.125 at 300 dpi. The painter's state is saved and
// restored because the preview draws several pages with one painter; otherwise the scales would
// multiply from page to page.
void TPagePainter::DrawPage(QPainter &painter, const TReportPage &page, const QFont &reportFont, qreal scale)
{
    painter.save();
    painter.scale(scale, scale);
    painter.setPen(QPen(Qt::black, 1));
    int fontKey = -1;
    for (const TPageCell &cell : page.Cells) {
        const qreal size = cell.PointSize > 0 ? cell.PointSize : reportFont.pointSizeF();
        // Packs the size in tenths of a point and three style bits into one number: 10 pt bold
        // gives 100 * 8 + 4 = 804. The font is rebuilt only when this changes between cells.
        const int key = int(size * 10) * 8 + (cell.Bold ? 4 : 0) + (cell.Italic ? 2 : 0) + (cell.Underline ? 1 : 0);
        if (key != fontKey) {
            // Fonts are sized for the device; the scale would enlarge them again.
            QFont font(reportFont);
            // At 300 dpi a 10 pt text is set as 10 / 3.125 = 3.2 pt, which the painter's scale
            // brings back to 10.
            font.setPointSizeF(size / scale);
            font.setBold(cell.Bold);
            font.setItalic(cell.Italic);
            font.setUnderline(cell.Underline);
            painter.setFont(font);
            fontKey = key;
        }
        // TextDontClip lets a text larger than its box run past it instead of being cut off.
        painter.drawText(cell.Rect,
                         int(cell.Alignment) | Qt::AlignTop | Qt::TextDontClip | (cell.WordWrap ? Qt::TextWordWrap : 0),
                         cell.Text);
    }
    for (const TPageLine &line : page.Lines) {
        painter.setPen(QPen(Qt::black, line.Width));
        painter.drawLine(line.Line);
    }
    // Puts back the one-pixel pen, as the lines above may have left another width.
    painter.setPen(QPen(Qt::black, 1));
    for (const TPageFrame &frame : page.Frames) {
        if (frame.Top)
            painter.drawLine(frame.Rect.topLeft(), frame.Rect.topRight());
        if (frame.Bottom)
            painter.drawLine(frame.Rect.bottomLeft(), frame.Rect.bottomRight());
    }
    painter.restore();
}

// Returns a reference to the one shared object, so assigning to it replaces the built-in preview
// dialog; while it is empty the dialog is used.
TGraphicPreview &GraphicPreviewShower()
{
    static TGraphicPreview shower;
    return shower;
}

void ShowGraphicPreview(const TPageCollector &pages, const QString &title, const QFont &font)
{
    if (GraphicPreviewShower()) {
        GraphicPreviewShower()(pages, title, font);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    TPagePainter::ApplyGeometry(printer, pages.Geometry);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(title);
    // Runs each time the dialog needs the pages, for instance after a change of page setup. The
    // captured references stay valid because exec() returns only once the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        QPainter painter(target);
        for (qsizetype i = 0; i < pages.Pages.size(); ++i) {
            if (i > 0)
                target->newPage();
            TPagePainter::DrawPage(painter, pages.Pages.at(i), font, target->logicalDpiX() / 96.0);
        }
    });
    // The page is fitted to the size the preview opens at: it opens at the screen's
    // whole working area itself, not at its small default until a window manager
    // maximizes it (a fit made then stays a few per cent).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

// Starts out as a message box; assigning through the returned reference swaps in another notice.
TPdfWrittenNotice &PdfWrittenNotice()
{
    static TPdfWrittenNotice notice = [](const QString &fileName) {
        ShowMessageKind(QCoreApplication::translate("TListReport", "Η εκτύπωση γράφτηκε στο αρχείο:") + u' '
                            + QDir::toNativeSeparators(fileName),
                        QString(), MessageIcon::Information);
    };
    return notice;
}

namespace {

// The report as a PDF file in the PDF printer's folder, named after its title.
bool PrintGraphicReportToPdf(TListReport &report, TDataSet &data, const QFont &font, QString &errorText)
{
    const QString folder = PdfPrinterFolder();
    if (!QDir().mkpath(folder)) {
        errorText = QCoreApplication::translate("TListReport", "Δεν δημιουργήθηκε ο φάκελος:") + u' ' + folder;
        return false;
    }
    QSaveFile file(QDir(folder).filePath(PdfPrinterFileName(report.ReportTitle)));
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = QCoreApplication::translate("TListReport", "Δεν δημιουργήθηκε το αρχείο:") + u' ' + file.fileName();
        return false;
    }
    {
        // The inner block destroys the sink first and the PDF writer next, so the document is
        // finished in the file before commit() renames it into place.
        QPdfWriter pdf(&file);
        pdf.setTitle(report.ReportTitle);
        pdf.setResolution(300);
        TPagePainter sink(pdf, font);
        report.Produce(data, sink);
    }
    if (!file.commit()) {
        errorText = QCoreApplication::translate("TListReport", "Δεν δημιουργήθηκε το αρχείο:") + u' ' + file.fileName();
        return false;
    }
    PdfWrittenNotice()(file.fileName());
    return true;
}

} // namespace

bool PrintGraphicReport(TListReport &report, TDataSet &data, const QFont &font, const QString &printerName, int copies,
                        QString &errorText)
{
    // The PDF printer is picked by name ahead of the lookup among the system's printers. Any other
    // name that is not found falls back to the default printer, and only when there is none does
    // the call fail.
    if (printerName == PdfPrinterName())
        return PrintGraphicReportToPdf(report, data, font, errorText);
    QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        errorText = QCoreApplication::translate("TListReport", "Δεν βρέθηκε εκτυπωτής");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // A count of zero or less still prints one copy.
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(report.ReportTitle);
    TPagePainter sink(printer, font);
    report.Produce(data, sink);
    return true;
}
