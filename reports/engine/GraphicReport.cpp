/*
 * Lays out the graphic list report on A4 and sends it to a preview, a printer or a file. For the
 * preview and the exports RunReport hands a page sink to Produce, which calls back StartReport;
 * that builds the header, heading and footer bands, sets the field formats and has
 * BuildColumnReport place the columns, totals and group bands. Measuring goes through Metrics,
 * whose fonts are tied to a small image of fixed resolution. A run starts in portrait and turns to
 * landscape only once the columns prove too wide, so texts placed earlier are then moved.
 */
#include "GraphicReport.h"

#include "PageExport.h"
#include "PagePainter.h"

#include <core/data/dataset.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// A4 in report pixels and the margins around the printable area (10 mm).
constexpr qreal PaperWidth = 210.0 / 25.4 * 96;
// The sheet is about 793.7 by 1122.5 pixels. With 37.8 off at each side, 718.1 are printable
// across in portrait and 1046.9 in landscape.
constexpr qreal PaperHeight = 297.0 / 25.4 * 96;
constexpr qreal Margin = 10.0 / 25.4 * 96;
constexpr qreal TitlePointSize = 9;
constexpr qreal FooterPointSize = 7;

QString Tr(const char *text)
{
    return QCoreApplication::translate("T_ReportForm", text);
}

} // namespace

T_ReportBaseForm::T_ReportBaseForm()
    : m_measureDevice(std::make_unique<QImage>(1, 1, QImage::Format_RGB32))
{
    // 96 dots to the inch make 3779.5 to the metre, rounded to 3780. Fonts measured against this
    // image come out in report pixels whatever the screen's resolution.
    const int dotsPerMeter = qRound(96 / 0.0254);
    m_measureDevice->setDotsPerMeterX(dotsPerMeter);
    m_measureDevice->setDotsPerMeterY(dotsPerMeter);
    UsrTitle = QCoreApplication::applicationName();
}

T_ReportBaseForm::~T_ReportBaseForm() = default;

const QFontMetricsF &T_ReportBaseForm::Metrics(qreal pointSize, bool bold, bool italic, bool underline) const
{
    const qreal size = pointSize > 0 ? pointSize : FontSize;
    // The size in tenths of a point and three style bits: 8 points bold gives 80 * 8 + 4 = 644.
    // Sizes that agree to the tenth share an entry.
    const int key = int(size * 10) * 8 + (bold ? 4 : 0) + (italic ? 2 : 0) + (underline ? 1 : 0);
    auto found = m_metrics.constFind(key);
    if (found == m_metrics.constEnd()) {
        QFont font = ReportFont();
        font.setPointSizeF(size);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        found = m_metrics.insert(key, std::make_shared<QFontMetricsF>(font, m_measureDevice.get()));
    }
    return **found;
}

QFont T_ReportBaseForm::ReportFont() const
{
    QFont font(FontName);
    font.setPointSizeF(FontSize);
    return font;
}

qreal T_ReportBaseForm::CharsToWidth(int n) const
{
    // Rounds n * CharWidth25 / 25 up to a whole pixel, given that CharWidth25 is whole: at 151, 10
    // characters are 60.4 and give 61. While CharWidth25 is still 0 the result is 0 for any n.
    return std::floor((n * CharWidth25 + 24) / 25);
}

qreal T_ReportBaseForm::PageHeaderWidth() const
{
    return (m_landscape ? PaperHeight : PaperWidth) - 2 * Margin;
}

qreal T_ReportBaseForm::LandscapeWidth() const
{
    return PaperHeight - 2 * Margin;
}

// Produce reads this after StartReport, when m_landscape is settled.
TPageGeometry T_ReportBaseForm::Geometry() const
{
    TPageGeometry geometry;
    geometry.Landscape = m_landscape;
    geometry.Paper = m_landscape ? QSizeF(PaperHeight, PaperWidth) : QSizeF(PaperWidth, PaperHeight);
    geometry.Margins = QMarginsF(Margin, Margin, Margin, Margin);
    return geometry;
}

QString T_ReportBaseForm::ValueText(const TBandItem &item, int row)
{
    QString text = TListReport::ValueText(item, row);
    // A value that comes out as a plain 0 is left blank, text fields included, while 0,00 still
    // prints. Totals and counters do not pass through here.
    if (text.trimmed() == u"0")
        text.clear();
    return text;
}

qreal T_ReportBaseForm::TextHeight(const TBandItem &item, const TReportBand &band, const QString &text) const
{
    const QFontMetricsF &metrics = Metrics(item.PointSize > 0 ? item.PointSize : band.PointSize,
                                           item.Bold || band.Bold, item.Italic || band.Italic, item.Underline);
    // Most texts fit at a glance; only the others are measured.
    if (text.size() * metrics.maxWidth() <= item.Width || metrics.horizontalAdvance(text) <= item.Width)
        return item.Height;
    // The height is left practically open, so the text wraps at the item's width and the bounds
    // tell how tall it becomes.
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, item.Width, 1e6), int(item.Alignment) | Qt::TextWordWrap, text);
    return std::max(item.Height, std::ceil(bounds.height()));
}

qreal T_ReportBaseForm::TextWidth(const TBandItem &item, const TReportBand &band, const QString &text) const
{
    return std::ceil(Metrics(item.PointSize > 0 ? item.PointSize : band.PointSize, item.Bold || band.Bold,
                             item.Italic || band.Italic, item.Underline)
                         .horizontalAdvance(text));
}

qreal T_ReportBaseForm::ValueAdvance(const TReportBand &band, const TField &field) const
{
    // The value is not known yet when the headings are laid out, so its place is reserved by
    // DisplayWidth: 10 characters take the width of 12 zeros.
    return Metrics(band.PointSize, band.Bold, band.Italic, false).horizontalAdvance(u'0') * (field.DisplayWidth() + 2);
}

void T_ReportBaseForm::StyleLookupValue(TBandItem &item) const
{
    item.Bold = true;
    item.Underline = true;
}

void T_ReportBaseForm::StartReport(TDataSet &data)
{
    // A previous run may have ended in landscape; the widths below must start from portrait.
    m_landscape = false;
    CharWidth25 = std::ceil(Metrics(0, false, false, false).horizontalAdvance(QString(25, u'0'))) + 1;
    const qreal width = PageHeaderWidth();

    PageHeaderBand = TReportBand();
    PageHeaderBand.Height = 24;
    PageHeaderBand.Bold = true;
    TBandItem title;
    title.Text = ReportTitle;
    title.Width = width;
    title.Height = 16;
    title.PointSize = TitlePointSize;
    PageHeaderBand.Items.append(title);
    TBandItem user = title;
    user.Text = UsrTitle;
    user.Alignment = Qt::AlignRight;
    user.AutoSize = true;
    // PageHeaderBand.Bold has to be set before this, because TextWidth adds the band's style;
    // measured in plain type, the text would not end at the right edge.
    user.Left = std::max<qreal>(0, width - TextWidth(user, PageHeaderBand, user.Text));
    PageHeaderBand.Items.append(user);

    HeadingBand = TReportBand();
    HeadingBand.Height = HeadingHeight;
    bool headings = false;
    for (int position = 0; position < 3; ++position) {
        const QString &text = Headings[size_t(position)];
        if (text.isEmpty())
            continue;
        headings = true;
        TBandItem heading;
        heading.Text = text;
        heading.Height = 16;
        heading.PointSize = TitlePointSize;
        heading.AutoSize = true;
        const qreal textWidth = TextWidth(heading, HeadingBand, text);
        // With 718 pixels and a text of 100, the centred one starts at 309 and the right-hand one
        // at 618. A text wider than the page starts at 0.
        heading.Left = position == 0 ? 0 : std::max<qreal>(0, position == 1 ? (width - textWidth) / 2 : width - textWidth);
        heading.Alignment = position == 1 ? Qt::AlignHCenter : position == 2 ? Qt::AlignRight : Qt::AlignLeft;
        HeadingBand.Items.append(heading);
    }
    if (headings)
        HeadingBand.Height += HeadingHeight;

    PageFooterBand = TReportBand();
    PageFooterBand.Height = 24;
    PageFooterBand.LineAbove = true;
    TBandItem date;
    date.Text = DateTimeToStr(QDateTime::currentDateTime());
    date.Top = 4;
    date.Height = 16;
    date.PointSize = TitlePointSize;
    date.AutoSize = true;
    PageFooterBand.Items.append(date);
    for (const QString &line : {QStringLiteral("orvanta information technologies s.a."), QStringLiteral("www.orvanta.gr")}) {
        TBandItem maker;
        maker.Text = line;
        maker.Top = PageFooterBand.Items.size() == 1 ? 2 : 12;
        maker.Height = 10;
        maker.Width = width;
        maker.PointSize = FooterPointSize;
        maker.Italic = true;
        maker.Alignment = Qt::AlignHCenter;
        PageFooterBand.Items.append(maker);
    }
    TBandItem page;
    page.Kind = TBandItemKind::PageNumber;
    page.Top = 4;
    page.Height = 16;
    page.PointSize = TitlePointSize;
    page.Alignment = Qt::AlignRight;
    // The page number is known only when the page is placed, so room is kept for five digits.
    page.Width = TextWidth(page, PageFooterBand, Tr("Σελίδα ") + QStringLiteral("00000"));
    page.Left = width - page.Width;
    PageFooterBand.Items.append(page);

    // This comes before the columns, since their cells copy alignment and mask from the fields.
    ApplyFieldFormats(data, QStringLiteral("d/m/yyyy"));
    NextLeft = 0;
    BuildColumnReport(data);
}

void T_ReportForm::ApplyNewPageFlags()
{
    for (int level = 0; level < 4; ++level) {
        GroupHeader[size_t(level)].ForceNewPage = GroupOptions[size_t(level)].NewPage;
        // Produce passes over a disabled header together with its page break, so the band is
        // enabled even if it has nothing to print.
        if (GroupOptions[size_t(level)].NewPage)
            GroupHeader[size_t(level)].Enabled = true;
    }
}

QList<int> T_ReportForm::FittedColumnChars(const TDataSet &data) const
{
    QList<int> chars;
    QList<bool> text;
    for (const TField *field : data.Fields()) {
        if (!field->Visible())
            continue;
        chars.append(field->DisplayWidth());
        text.append(field->DataType() == ftString || field->DataType() == ftMemo);
    }
    const auto span = [&] {
        qreal total = 0;
        for (const int n : chars)
            total += CharsToWidth(n) + CharsToWidth(1);
        // The gaps lie between columns, so the one after the last does not count. With CharWidth25
        // at 151, columns of 10 and 20 characters take 61 + 7 + 121 = 189.
        return total - CharsToWidth(1);
    };
    const qreal available = LandscapeWidth();
    while (span() > available) {
        qsizetype widest = -1;
        // Picks the widest text column still above MinTextChars, the leftmost among equals. When
        // none is left the outer loop ends, even if the columns remain too wide.
        for (qsizetype i = 0; i < chars.size(); ++i)
            if (text.at(i) && chars.at(i) > MinTextChars && (widest < 0 || chars.at(i) > chars.at(widest)))
                widest = i;
        if (widest < 0)
            break;
        --chars[widest];
    }
    return chars;
}

void T_ReportForm::BuildColumnReport(TDataSet &data)
{
    ColHeaderBand = TReportBand();
    ColHeaderBand.Height = 16;
    ColHeaderBand.Bold = true;
    UnderBand = TReportBand();
    UnderBand.Height = 8;
    DetailBand = TReportBand();
    DetailBand.Height = 16;
    SummaryBand = TReportBand();
    SummaryBand.Height = 16;
    SummaryBand.Enabled = false;
    for (size_t level = 0; level < 4; ++level) {
        GroupHeader[level] = TReportBand();
        GroupHeader[level].Height = 24;
        GroupHeader[level].Enabled = false;
        GroupFooter[level] = TReportBand();
        GroupFooter[level].Height = 24;
        GroupFooter[level].Enabled = false;
    }
    GroupHeader[0].Italic = true;
    // This must follow the loop, which replaces the bands and would wipe the flags.
    ApplyNewPageFlags();

    const QList<int> columnChars = FittedColumnChars(data);
    qsizetype column = 0;
    for (TField *field : data.Fields()) {
        if (!field->Visible())
            continue;
        // columnChars has one entry for each visible field, so this loop must skip the same fields
        // as FittedColumnChars does.
        const qreal width = CharsToWidth(columnChars.at(column++));
        DetailBand.Items.append(ColumnCell(*field, NextLeft, width, 16));
        ColHeaderBand.Items.append(ColumnTitle(*field, NextLeft, width, 16));
        UnderBand.Lines.append({QLineF(NextLeft, 4, NextLeft + width, 4), 2});
        AddColumnTotals(*field, NextLeft, 0, width, 16);
        NextLeft += width + CharsToWidth(1);
    }

    // The group and heading fields come after the columns because a lookup value takes its place
    // from an item of DetailBand.
    SecondPass(data, HeadingHeight);

    for (int level = 1; level <= 4; ++level) {
        if (!LevelActive(level))
            continue;
        TReportBand &header = GroupHeader[size_t(level - 1)];
        TReportBand &footer = GroupFooter[size_t(level - 1)];
        if (!header.HasFields()) {
            // A header of height 0 without items prints nothing, but if enabled it can still start
            // its group on a new page.
            header.Height = 0;
        } else {
            header.Enabled = true;
            footer.Enabled = false;
        }
        if (!footer.HasFields()) {
            footer.Height = 8;
            continue;
        }
        footer.Enabled = !GroupOptions[size_t(level - 1)].NoTotals;
        if (m_hasTotals) {
            TBandItem caption;
            caption.Text = GroupOptions[size_t(level - 1)].TotalCaption;
            if (caption.Text.isEmpty())
                caption.Text = Tr("Σύνολα");
            caption.AutoSize = true;
            caption.Height = 16;
            footer.Items.prepend(caption);
        }
    }
    if (SummaryBand.HasFields()) {
        SummaryBand.Enabled = true;
        if (m_hasTotals) {
            const bool grouped = LevelActive(1) || LevelActive(2) || LevelActive(3) || LevelActive(4);
            TBandItem caption;
            caption.Text = grouped ? Tr("Γεν.Σύνολα") : Tr("Σύνολα");
            caption.AutoSize = true;
            caption.Height = 16;
            SummaryBand.Items.prepend(caption);
        }
    }

    // NextLeft stands one gap past the last column, so that gap is taken off. The flag must be set
    // before the lines below, which ask PageHeaderWidth for the final width.
    if (PageHeaderWidth() < NextLeft - CharsToWidth(1))
        m_landscape = true;
    if (NextLeft < PageHeaderWidth())
        UnderBand.Lines.append({QLineF(NextLeft, 4, PageHeaderWidth(), 4), 2});
    if (m_landscape) {
        // The right-hand and centred texts follow the wider page.
        const qreal shift = PageHeaderWidth() - (PaperWidth - 2 * Margin);
        for (TReportBand *band : {&PageHeaderBand, &HeadingBand, &PageFooterBand}) {
            for (TBandItem &item : band->Items) {
                if (item.AutoSize || item.Kind == TBandItemKind::PageNumber) {
                    // From 718.1 to 1046.9 pixels, centred items move by 164.4 and the others by
                    // 328.8. An item at 0 stays there.
                    if (item.Left > 0)
                        item.Left += item.Alignment == Qt::AlignHCenter ? shift / 2 : shift;
                } else if (item.Alignment == Qt::AlignHCenter) {
                    // Centred items that span the page are widened instead of moved, which keeps
                    // their text in the middle.
                    item.Width = PageHeaderWidth();
                }
            }
        }
    }
}

bool T_ReportBaseForm::RunReport(TDataSet &data, int mode)
{
    ErrorText.clear();
    switch (mode) {
    case 1: {
        TPageCollector pages;
        Produce(data, pages);
        ShowGraphicPreview(pages, ReportTitle, ReportFont());
        return true;
    }
    case 2:
        return PrintGraphicReport(*this, data, ReportFont(), PrinterName, Copies, ErrorText);
    case 3:
    case 4: {
        TLineGrid grid;
        Produce(data, grid);
        // Both exports come from the same grid of lines and differ only in how it is written out.
        const QByteArray bytes = mode == 3 ? grid.CsvText() : grid.HtmlText(ReportTitle);
        return WriteReportFile(ExportFileName, bytes, ErrorText);
    }
    default:
        return false;
    }
}
