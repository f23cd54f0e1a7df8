/*
 * Lays out a column report in character units and sends it to the preview, a printer or a file.
 * RunReport picks the output by mode; Produce fills a page collector, and TextOutput's functions
 * make lines or job bytes from its pages. StartReport prepares the bands around BuildColumnReport,
 * which places a column for each visible field and then settles which group and summary bands
 * print. Options such as Escapes, CodePage and Copies must be set before RunReport.
 */
#include "TextReport.h"

#include "PageExport.h"
#include "TextOutput.h"

#include <framework/printing/printers/PrinterDataRecord.h>

#include <core/data/dataset.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/text/rawprinting.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QPrinterInfo>

#include <algorithm>

namespace {

QString TrTextReport(const char *text)
{
    return QCoreApplication::translate("T_DReportForm", text);
}

TBandItem Label(const QString &text, qreal left, qreal top)
{
    TBandItem item;
    item.Text = text;
    item.Left = left;
    item.Top = top;
    item.Height = 1;
    item.AutoSize = true;
    return item;
}

} // namespace

T_DReportBaseForm::T_DReportBaseForm()
    : Escapes(PrinterModelDefaults(int(PrinterModel::HpLaserjet)))
{
    UsrTitle = QCoreApplication::applicationName();
}

TPageGeometry T_DReportBaseForm::Geometry() const
{
    // Depends on ReportWidth, which BuildColumnReport works out from the fields, so the paper is
    // as wide as the columns need.
    TPageGeometry geometry;
    geometry.Paper = QSizeF(ReportWidth, PageLength);
    geometry.Continuous = AsciiOnly;
    return geometry;
}

qreal T_DReportBaseForm::TextHeight(const TBandItem &item, const TReportBand &, const QString &text) const
{
    // Uses the same WrapText as the page drawing, so the height reserved matches the lines
    // printed; Height is the minimum.
    return std::max<qreal>(item.Height, WrapText(text, int(item.Width)).size());
}

qreal T_DReportBaseForm::TextWidth(const TBandItem &, const TReportBand &, const QString &text) const
{
    return text.size();
}

qreal T_DReportBaseForm::ValueAdvance(const TReportBand &, const TField &field) const
{
    // In characters: two blanks follow the value's display width.
    return field.DisplayWidth() + 2;
}

void T_DReportBaseForm::StyleLookupValue(TBandItem &item) const
{
    item.Height = 2;
    item.LineBelow = true;
}

void T_DReportBaseForm::StartReport(TDataSet &data)
{
    const bool headings = std::any_of(Headings.begin(), Headings.end(), [](const QString &text) { return !text.isEmpty(); });
    HeadingBand = TReportBand();
    HeadingBand.Height = HeadingHeight * (headings ? 2 : 1);
    ApplyFieldFormats(data, QStringLiteral("d/mm/yyyy"));
    NextLeft = 0;
    // Must run before the header and footer are filled: it sets ReportWidth, from which the
    // right-hand and centred positions below are taken.
    BuildColumnReport(data);

    PageHeaderBand = TReportBand();
    PageHeaderBand.Height = 2;
    PageHeaderBand.LineBelow = true;
    PageHeaderBand.Items.append(Label(ReportTitle, 0, 0));
    PageHeaderBand.Items.append(Label(UsrTitle, std::max<qreal>(0, ReportWidth - UsrTitle.size()), 0));
    for (int position = 0; position < 3; ++position) {
        const QString &text = Headings[size_t(position)];
        const qreal room = std::max<qreal>(0, ReportWidth - text.size());
        // Positions 0, 1 and 2 are left, centre and right. With ReportWidth 80 and 11 characters,
        // room is 69, so the centred text starts at 34 and the right one at 69. Longer texts start
        // at 0.
        if (!text.isEmpty())
            HeadingBand.Items.append(Label(text, position == 0 ? 0 : position == 1 ? std::floor(room / 2) : room, 0));
    }

    PageFooterBand = TReportBand();
    PageFooterBand.Height = 2;
    PageFooterBand.LineAbove = true;
    PageFooterBand.Items.append(Label(DateTimeToStr(QDateTime::currentDateTime()), 0, 1));
    TBandItem page;
    page.Kind = TBandItemKind::PageNumber;
    page.Top = 1;
    page.Height = 1;
    page.Width = 12;
    page.Left = std::max(0, ReportWidth - 12);
    page.Alignment = Qt::AlignRight;
    PageFooterBand.Items.append(page);
}

// A group with a new page needs an enabled header to carry the break, even when it has nothing to
// print; of these, level 1 alone is made visible here. BuildColumnReport may show the others
// later, once they have fields.
void T_DReportForm::ApplyNewPageFlags()
{
    for (int level = 1; level <= 4; ++level) {
        TReportBand &header = GroupHeader[size_t(level - 1)];
        header.ForceNewPage = false;
        if (GroupOptions[size_t(level - 1)].NewPage) {
            header.Enabled = true;
            header.ForceNewPage = true;
            header.Visible = level == 1;
        }
    }
}

void T_DReportForm::BuildColumnReport(TDataSet &data)
{
    ColHeaderBand = TReportBand();
    ColHeaderBand.Height = 2;
    UnderBand = TReportBand();
    UnderBand.Enabled = false;
    DetailBand = TReportBand();
    DetailBand.Height = 1;
    SummaryBand = TReportBand();
    SummaryBand.Height = 1;
    SummaryBand.LineAbove = true;
    SummaryBand.Enabled = false;
    for (size_t level = 0; level < 4; ++level) {
        GroupHeader[level] = TReportBand();
        GroupHeader[level].Height = 1;
        GroupHeader[level].Enabled = false;
        GroupHeader[level].Visible = false;
        GroupFooter[level] = TReportBand();
        GroupFooter[level].Height = 1;
        GroupFooter[level].LineAbove = true;
        GroupFooter[level].Enabled = false;
        GroupFooter[level].Visible = false;
    }
    // Has to follow the loop above, which replaces the headers and would wipe the flags.
    ApplyNewPageFlags();

    int width = 0;
    for (TField *field : data.Fields()) {
        if (!field->Visible())
            continue;
        const int w = field->DisplayWidth();
        width += w + 1;
        DetailBand.Items.append(ColumnCell(*field, NextLeft, w, 1));
        TBandItem caption = ColumnTitle(*field, NextLeft, w, 2);
        caption.WordWrap = false;
        caption.LineBelow = true;
        ColHeaderBand.Items.append(caption);
        AddColumnTotals(*field, NextLeft, 1, w, 1);
        // One blank separates the columns: widths 10 and 8 start at 0 and 11 and leave NextLeft at
        // 20.
        NextLeft += w + 1;
    }
    ReportWidth = std::max(0, width - 2);

    SecondPass(data, HeadingHeight);

    for (int level = 1; level <= 4; ++level) {
        if (!LevelActive(level))
            continue;
        TReportBand &header = GroupHeader[size_t(level - 1)];
        TReportBand &footer = GroupFooter[size_t(level - 1)];
        if (header.HasFields()) {
            header.Enabled = true;
            header.Visible = true;
        }
        // A footer without fields has no totals to show, so it stays disabled and loses its rule.
        if (!footer.HasFields()) {
            footer.Height = 1;
            footer.LineAbove = false;
            continue;
        }
        footer.Enabled = !GroupOptions[size_t(level - 1)].NoTotals;
        footer.Visible = true;
        footer.Height = 3;
        if (m_hasTotals) {
            const QString caption = GroupOptions[size_t(level - 1)].TotalCaption;
            footer.Items.prepend(Label(caption.isEmpty() ? TrTextReport("Σύνολα") : caption, 0, 1));
        }
    }
    if (SummaryBand.HasFields()) {
        SummaryBand.Enabled = true;
        // With groups active the closing line is labelled as the grand total, to set it apart from
        // the group footers' totals.
        if (m_hasTotals)
            SummaryBand.Items.prepend(
                Label(LevelActive(1) || LevelActive(2) ? TrTextReport("Γεν.Σύνολα") : TrTextReport("Σύνολα"), 0, 1));
    }
}

QByteArray T_DReportBaseForm::JobBytes(TDataSet &data)
{
    TPageCollector pages;
    Produce(data, pages);
    TTextJobOptions options;
    // For ASCII output the escapes stay empty, so TextJob adds nothing but the converted lines and
    // their line ends.
    if (!AsciiOnly)
        options.Escapes = Escapes;
    options.CodePageIndex = CodePage;
    options.Condensed = Condensed;
    options.Elite = Elite;
    options.Copies = Copies;
    return TextJob(pages.Pages, options);
}

bool T_DReportBaseForm::RunReport(TDataSet &data, int mode)
{
    ErrorText.clear();
    switch (mode) {
    case 1: {
        TPageCollector pages;
        Produce(data, pages);
        QStringList text;
        // An empty line is added after each page to part it from the next.
        for (const TReportPage &page : std::as_const(pages.Pages))
            text += TextPageLines(page) + QStringList{QString()};
        ShowTextPreview(text.join(u'\n'), ReportTitle);
        return true;
    }
    case 2: {
        const QByteArray job = JobBytes(data);
        // A name that is not installed is passed on as an empty one. The job is built first, so
        // the printer is selected just before the data is sent.
        SetCurrentPrinterName(QPrinterInfo::printerInfo(PrinterName).isNull() ? QString() : PrinterName);
        return PrintRawData(ReportTitle, job, ErrorText);
    }
    case 3:
        return WriteReportFile(ExportFileName, JobBytes(data), ErrorText);
    case 4:
        // Must be set before JobBytes: Geometry reads it for paper without page breaks, and
        // JobBytes to leave out the escapes.
        AsciiOnly = true;
        return WriteReportFile(ExportFileName, JobBytes(data), ErrorText);
    default:
        return false;
    }
}
