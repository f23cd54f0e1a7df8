#pragma once

#include "ReportPage.h"

#include <QFont>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class TDataSet;
class TListReport;

// Draws the pages of a graphic report on a printer or a PDF writer: the page
// layout follows the report's paper, every page of the report one page of the
// device. The device's resolution is followed: report pixels are 1/96 inch.
class TPagePainter final : public TPageSink
{
public:
    TPagePainter(QPagedPaintDevice &device, const QFont &reportFont);
    ~TPagePainter() override;

    void BeginDocument(const TPageGeometry &geometry) override;
    void AddPage(const TReportPage &page) override;
    void EndDocument() override;

    // Draws one page with the painter's origin at the printable area's corner;
    // scale is device pixels per report pixel.
    static void DrawPage(QPainter &painter, const TReportPage &page, const QFont &reportFont, qreal scale);
    // Sets the device's page size, orientation and margins to the report's.
    static void ApplyGeometry(QPagedPaintDevice &device, const TPageGeometry &geometry);

private:
    QPagedPaintDevice &m_device;
    QFont m_font;
    std::unique_ptr<QPainter> m_painter;
};

// Shows laid-out graphic pages in the print preview; tests replace it.
using TGraphicPreview = std::function<void(const TPageCollector &pages, const QString &title, const QFont &font)>;
TGraphicPreview &GraphicPreviewShower();
void ShowGraphicPreview(const TPageCollector &pages, const QString &title, const QFont &font);

// Prints a report on the installed printer of that name (an unknown or empty name:
// the system's default printer) with copies; the PDF printer (PdfPrinterName)
// writes it into a PDF file in its folder instead and names the file through
// PdfWrittenNotice. False with the reason in errorText.
// Tells where the PDF printer wrote a report; an information box unless a test
// replaces it.
using TPdfWrittenNotice = std::function<void(const QString &fileName)>;
TPdfWrittenNotice &PdfWrittenNotice();

bool PrintGraphicReport(TListReport &report, TDataSet &data, const QFont &font, const QString &printerName,
                        int copies, QString &errorText);
