/*
 * Runs a data set through report bands and hands finished pages to a sink. Produce first lets
 * StartReport build the bands, for which ColumnCell, ColumnTitle, AddColumnTotals and SecondPass
 * make the items, then walks the rows, detects group changes and sends each band to the Pager,
 * which measures it, breaks pages and turns items into cells. Items hold no running values: a
 * total item carries an index into m_totals and a counter item one into m_counters, both read when
 * the band is placed. The order of printing, resetting and adding in the row loop therefore
 * decides which figures appear.
 */
#include "ListReport.h"

#include <core/data/dataset.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/settings/AppSettings.h>

#include <QCoreApplication>

#include <algorithm>
#include <limits>

// Rows counts nulls too, Values does not. After 5, null and 2, Count is 3, Sum 7, Average 3.5, Min
// 2 and Max 5.
void TReportTotal::Add(const QVariant &value)
{
    ++Rows;
    if (value.isNull())
        return;
    const double number = value.toDouble();
    // The first value replaces the initial 0; otherwise the minimum of positive numbers would stay
    // 0.
    Min = Values == 0 ? number : std::min(Min, number);
    Max = Values == 0 ? number : std::max(Max, number);
    Sum += number;
    ++Values;
}

double TReportTotal::Result() const
{
    switch (Kind) {
    case TTotalKind::Sum:
        return Sum;
    case TTotalKind::Average:
        return Values == 0 ? 0 : Sum / double(Values);
    case TTotalKind::Min:
        return Min;
    case TTotalKind::Max:
        return Max;
    case TTotalKind::Count:
        return double(Rows);
    }
    return 0;
}

// Kind, Field and Level stay, so the same entry serves the next group.
void TReportTotal::Reset()
{
    Rows = 0;
    Values = 0;
    Sum = Min = Max = 0;
}

// Lays bands out into pages: the page header, heading and column header open each
// page, the page footer closes it at the bottom; a body band that does not fit
// goes to a new page.
class TListReport::Pager
{
public:
    // Body bands may reach down to m_bottom, which leaves out the footer's height if a footer
    // prints. m_geometry is declared before m_bottom because this calculation needs it. The
    // geometry is copied here, so the orientation must be final by now.
    Pager(TListReport &report, TPageSink &sink)
        : m_report(report)
        , m_sink(sink)
        , m_geometry(report.Geometry())
        , m_bottom(m_geometry.PrintableSize().height() -
                   (report.DecorationPrints() && report.PageFooterBand.Enabled ? report.PageFooterBand.Height : 0))
    {
    }

    void Band(const TReportBand &band, int row, bool detail)
    {
        // Detail bands print even when DecorationPrints is false; group bands and the summary do
        // not.
        if (!band.Enabled || !band.Visible || (!detail && !m_report.DecorationPrints()))
            return;
        if (band.Items.isEmpty() && band.Lines.isEmpty() && band.Height <= 0)
            return;
        // The first page is opened by the first band that prints. If none does, Finish has no page
        // to close and the sink gets none.
        if (!m_started)
            StartPage(row);
        QStringList texts;
        const qreal height = Measure(band, row, texts);
        // Without the m_body test, a band taller than the page would first leave behind a page
        // with headers only. On a fresh page it is placed whatever its height.
        if (!m_geometry.Continuous && m_body && m_y + height > m_bottom) {
            EndPage();
            StartPage(row);
        }
        Place(band, texts, height, m_y);
        m_y += height;
        m_body = true;
    }

    void NewPageIfBody(int row)
    {
        // A page that has no body band yet is already fresh, so asking again does not produce an
        // empty one.
        if (m_started && m_body && !m_geometry.Continuous) {
            EndPage();
            StartPage(row);
        }
    }

    void Finish()
    {
        if (m_started)
            EndPage();
    }

private:
    void StartPage(int row)
    {
        m_started = true;
        m_body = false;
        m_page = TReportPage();
        m_page.Number = ++m_number;
        // Only the vertical position starts again; m_row runs on, so printed lines keep distinct
        // numbers across pages.
        m_y = 0;
        if (!m_report.DecorationPrints())
            return;
        for (const TReportBand *band :
             {&m_report.PageHeaderBand, &m_report.HeadingBand, &m_report.ColHeaderBand, &m_report.UnderBand}) {
            if (!band->Enabled || !band->Visible || (band->Items.isEmpty() && band->Height <= 0))
                continue;
            QStringList texts;
            const qreal height = Measure(*band, row, texts);
            Place(*band, texts, height, m_y);
            m_y += height;
        }
        // Data values in the footer come from the row that opened the page, since EndPage measures
        // the footer with it.
        m_lastRow = row;
    }

    void EndPage()
    {
        const TReportBand &footer = m_report.PageFooterBand;
        if (m_report.DecorationPrints() && footer.Enabled) {
            QStringList texts;
            const qreal height = Measure(footer, m_lastRow, texts);
            // The footer is set from the bottom of the printable area, not at m_y, so it stays in
            // place on a page that is only partly filled.
            Place(footer, texts, height, m_geometry.PrintableSize().height() - footer.Height);
        }
        m_sink.AddPage(m_page);
        m_page = TReportPage();
    }

    QString ItemText(const TBandItem &item, int row) const
    {
        switch (item.Kind) {
        case TBandItemKind::Label:
            return item.Text;
        case TBandItemKind::Value:
            return m_report.ValueText(item, row);
        case TBandItemKind::Counter:
            return QString::number(m_report.m_counters[size_t(std::clamp(item.Counter, 0, 4))]);
        case TBandItemKind::Total: {
            const TReportTotal &total = m_report.m_totals.at(size_t(item.Total));
            // Without values Min and Max would show a misleading 0, so they stay blank. Sum,
            // Average and Count do print their 0.
            if (total.Values == 0 && (total.Kind == TTotalKind::Min || total.Kind == TTotalKind::Max))
                return {};
            return FormatFloat(item.Mask, total.Result());
        }
        case TBandItemKind::PageNumber:
            return QCoreApplication::translate("TListReport", "Σελίδα ") + QString::number(m_number);
        }
        return {};
    }

    // Appends one text per item, empty ones included, because Place looks them up by the item's
    // index. The band grows to its lowest item: a wrapped text of 40 pixels at top 0 turns a band
    // of 16 into one of 40.
    qreal Measure(const TReportBand &band, int row, QStringList &texts) const
    {
        qreal height = band.Height;
        texts.reserve(band.Items.size());
        for (const TBandItem &item : band.Items) {
            texts.append(ItemText(item, row));
            qreal itemHeight = item.Height;
            if (item.WordWrap && !texts.constLast().isEmpty())
                itemHeight = std::max(itemHeight, m_report.TextHeight(item, band, texts.constLast()));
            height = std::max(height, item.Top + itemHeight);
        }
        return height;
    }

    // Turns the items into cells at y and numbers their lines. Items with tops 0, 16 and 0 give
    // the tops 0 and 16, so the cells go to lines m_row, m_row + 1 and m_row, and m_row then grows
    // by 2.
    void Place(const TReportBand &band, const QStringList &texts, qreal height, qreal y)
    {
        // Items on the same top make one printed line.
        std::vector<qreal> tops;
        for (const TBandItem &item : band.Items)
            if (std::find(tops.begin(), tops.end(), item.Top) == tops.end())
                tops.push_back(item.Top);
        std::sort(tops.begin(), tops.end());
        for (qsizetype i = 0; i < band.Items.size(); ++i) {
            const TBandItem &item = band.Items.at(i);
            const QString &text = texts.at(i);
            TPageCell cell;
            // The width of such an item depends on this row's text, so it can only be settled
            // here.
            const qreal width = item.AutoSize ? m_report.TextWidth(item, band, text) : item.Width;
            // A wrapping cell reaches down to the bottom of the band, so neighbours in a row that
            // has grown are equally tall.
            const qreal cellHeight = item.WordWrap ? std::max(item.Height, height - item.Top) : item.Height;
            cell.Rect = QRectF(item.Left, y + item.Top, width, cellHeight);
            // The frame comes before the test for an empty text, so the line is drawn under a
            // blank cell as well.
            if (item.LineBelow)
                m_page.Frames.append({cell.Rect, false, true});
            if (text.isEmpty())
                continue;
            cell.Text = text;
            cell.Alignment = item.Alignment;
            cell.WordWrap = item.WordWrap;
            cell.PointSize = item.PointSize > 0 ? item.PointSize : band.PointSize;
            cell.Bold = item.Bold || band.Bold;
            cell.Italic = item.Italic || band.Italic;
            cell.Underline = item.Underline;
            cell.Row = m_row + int(std::find(tops.begin(), tops.end(), item.Top) - tops.begin());
            m_page.Cells.append(std::move(cell));
        }
        m_row += int(tops.size());
        // Lines are stored relative to the band's top and moved to where the band ends up on the
        // page.
        for (const TPageLine &line : band.Lines)
            m_page.Lines.append({line.Line.translated(0, y), line.Width});
        m_report.AddBandFrames(band, QRectF(0, y, m_geometry.PrintableSize().width(), height), m_page);
    }

    TListReport &m_report;
    TPageSink &m_sink;
    const TPageGeometry m_geometry;
    const qreal m_bottom;
    TReportPage m_page;
    bool m_started = false;
    // True once a body band stands on the current page; page headers do not count.
    bool m_body = false;
    qreal m_y = 0;
    int m_number = 0;
    int m_row = 0;
    int m_lastRow = 0;
};

TListReport::TListReport() = default;
TListReport::~TListReport() = default;

void TListReport::SetGroupBandField(int level, TField *field)
{
    if (level < 1 || level > 4)
        return;
    m_groupFields[size_t(level - 1)] = field;
    // The added bit lies above the three lowest ones, so a level from 0 to 7 kept in those is not
    // disturbed.
    if (field)
        field->SetTag(field->Tag() | 8);
}

TField *TListReport::GroupField(int level) const
{
    return level >= 1 && level <= 4 ? m_groupFields[size_t(level - 1)] : nullptr;
}

bool TListReport::LevelActive(int level) const
{
    return GroupField(level) != nullptr;
}

void TListReport::SetHeading(int position, const QString &text)
{
    if (position >= 0 && position <= 2)
        Headings[size_t(position)] = text;
}

int TListReport::GrpCounter(int level) const
{
    return level >= 1 && level <= 4 ? m_counters[size_t(level)] : 0;
}

// Recognises counter columns by field name, ignoring case. Index 0 counts through the whole
// report, 1 to 4 belong to the group levels, and -1 means an ordinary field.
int TListReport::CounterIndex(const TField &field)
{
    const QString name = field.FieldName().toUpper();
    if (name == u"GEN_COUNTER")
        return 0;
    if (name == u"GRP_COUNTER" || name == u"GRP1_COUNTER")
        return 1;
    if (name == u"SUB_COUNTER" || name == u"GRP2_COUNTER")
        return 2;
    if (name == u"GRP3_COUNTER")
        return 3;
    if (name == u"GRP4_COUNTER")
        return 4;
    return -1;
}

// The field's DefaultExpression names the total, such as SUM in any case. When the result is
// false, kind is left untouched and must not be read.
bool TListReport::TotalKindOf(const TField &field, TTotalKind &kind)
{
    if (!field.IsNumeric())
        return false;
    const QString name = field.DefaultExpression().trimmed().toUpper();
    static const std::pair<const char16_t *, TTotalKind> kinds[] = {{u"SUM", TTotalKind::Sum},
                                                                    {u"AVERAGE", TTotalKind::Average},
                                                                    {u"MIN", TTotalKind::Min},
                                                                    {u"MAX", TTotalKind::Max},
                                                                    {u"COUNT", TTotalKind::Count}};
    for (const auto &[text, value] : kinds) {
        if (name == QStringView(text)) {
            kind = value;
            return true;
        }
    }
    return false;
}

QString TListReport::CurrencyMask()
{
    const int decimals = AppSettings().MoneyDecimals;
    // Two decimals give the mask 0.00, none gives #.
    return decimals <= 0 ? QStringLiteral("#") : QStringLiteral("0.") + QString(decimals, u'0');
}

// The Currency flag counts only for float, currency and BCD fields; an integer field keeps its
// DisplayFormat. Masks are copied into items, so the formats must be resolved before the items are
// made.
QString TListReport::NumberMask(const TField &field)
{
    const TFieldType type = field.DataType();
    if ((type == ftFloat || type == ftCurrency || type == ftBCD) && field.Currency())
        return CurrencyMask();
    return field.DisplayFormat();
}

namespace {

QString DecimalsMask(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

// A number column whose window gave it no format: whole numbers stay whole, an
// amount (float, currency, BCD) keeps the currency decimals so that 18,81 never
// prints as 19.
QString UnformattedNumberMask(TFieldType type, int moneyDecimals)
{
    const QString whole = QStringLiteral("###,###,###,###,##0");
    if (type != ftFloat && type != ftCurrency && type != ftBCD)
        return whole;
    return moneyDecimals <= 0 ? whole : whole + u'.' + QString(moneyDecimals, u'0');
}

} // namespace

// Each placeholder becomes a 0 with as many decimals as its setting asks for: with QuantDecimals
// 3, #,##0.q becomes #,##0.000, and with 0 it becomes #,##0.
QString TListReport::DecimalsFormat(QString format)
{
    const TAppSettings &settings = AppSettings();
    format.replace(QStringLiteral("0.q"), DecimalsMask(settings.QuantDecimals));
    format.replace(QStringLiteral("0.p"), DecimalsMask(settings.PriceDecimals));
    format.replace(QStringLiteral("0.v"), DecimalsMask(settings.MoneyDecimals));
    format.replace(QStringLiteral("0.c"), DecimalsMask(settings.CostDecimals));
    return format;
}

// Writes the formats into the fields themselves, where NumberMask picks them up. A date or time
// field that already has a format is left as it is.
void TListReport::ApplyFieldFormats(TDataSet &data, const QString &dateFormat)
{
    const TAppSettings &settings = AppSettings();
    for (TField *field : data.Fields()) {
        // Only plain columns are aligned to the right; fields meant for a group header or the
        // heading keep their alignment.
        const bool column = TagLevel(field->Tag()) == 0;
        const TFieldType type = field->DataType();
        QString format = field->DisplayFormat();
        if (field->IsNumeric()) {
            if (column)
                field->SetAlignment(Qt::AlignRight);
            if (format.isEmpty())
                format = UnformattedNumberMask(type, settings.MoneyDecimals);
            field->SetDisplayFormat(DecimalsFormat(format));
        } else if ((type == ftDate || type == ftDateTime || type == ftTime) && format.isEmpty()) {
            if (column)
                field->SetAlignment(Qt::AlignRight);
            field->SetDisplayFormat(type == ftTime ? QStringLiteral("hh:nn:ss") : dateFormat);
        }
    }
}

// Numbers follow the item's mask, not the field's current format, and a null gives an empty text.
// Needs m_data, which Produce sets.
QString TListReport::ValueText(const TBandItem &item, int row)
{
    const TField &field = *item.Field;
    if (field.IsNumeric()) {
        const QVariant value = m_data->ValueAt(row, field);
        return value.isNull() ? QString() : FormatFloat(item.Mask, value.toDouble());
    }
    return m_data->DisplayTextAt(row, field);
}

void TListReport::AddBandFrames(const TReportBand &band, const QRectF &rect, TReportPage &page) const
{
    if (band.LineAbove || band.LineBelow)
        page.Frames.append({rect, band.LineAbove, band.LineBelow});
}

TReportBand &TListReport::LevelBand(int tagLevel)
{
    // Valid for 1 to 4 and 7 only, since other levels would index outside GroupHeader; SecondPass
    // filters them out first.
    return tagLevel == 7 ? HeadingBand : GroupHeader[size_t(tagLevel - 1)];
}

const TBandItem *TListReport::DetailItemOf(const QString &fieldName) const
{
    // The kind is tested before Field is used, because ColumnCell sets no field on counter items.
    // The pointer returned lasts only until DetailBand's items change.
    for (const TBandItem &item : DetailBand.Items)
        if (item.Kind == TBandItemKind::Value && item.Field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// Creates an accumulator and the item that prints it. Level 0 marks a grand total, which
// closeGroups never resets. The returned reference holds only until the next item is added to the
// band.
TBandItem &TListReport::AddTotal(TReportBand &band, TField &field, TTotalKind kind, int level, qreal left, qreal top,
                                 qreal width, qreal height)
{
    TReportTotal total;
    total.Kind = kind;
    total.Field = &field;
    total.Level = level;
    m_totals.push_back(total);
    TBandItem item;
    item.Kind = TBandItemKind::Total;
    item.Left = left;
    item.Top = top;
    item.Width = width;
    item.Height = height;
    item.Alignment = Qt::AlignRight;
    item.Mask = NumberMask(field);
    // An index, not a pointer, as m_totals may move its elements while it grows.
    item.Total = int(m_totals.size() - 1);
    band.Items.append(item);
    return band.Items.last();
}

TBandItem TListReport::ColumnCell(TField &field, qreal left, qreal width, qreal height)
{
    TBandItem cell;
    cell.Left = left;
    cell.Width = width;
    cell.Height = height;
    const int counter = CounterIndex(field);
    if (counter >= 0) {
        cell.Kind = TBandItemKind::Counter;
        cell.Counter = counter;
        cell.Alignment = Qt::AlignRight;
        cell.Text = QStringLiteral("0000000000").left(field.DisplayWidth());
    } else {
        cell.Kind = TBandItemKind::Value;
        cell.Field = &field;
        cell.Alignment = field.Alignment();
        cell.WordWrap = true;
        cell.Mask = NumberMask(field);
    }
    return cell;
}

TBandItem TListReport::ColumnTitle(const TField &field, qreal left, qreal width, qreal height)
{
    TBandItem caption;
    caption.Text = field.DisplayName();
    caption.Left = left;
    caption.Width = width;
    caption.Height = height;
    caption.WordWrap = true;
    caption.Alignment = field.IsNumeric() || CounterIndex(field) >= 0 ? Qt::AlignHCenter : Qt::AlignLeft;
    return caption;
}

// Sets up one total for the summary and one for each active level, all at the column's own place.
// With two active levels a column gets three accumulators, and each row is added to all of them.
void TListReport::AddColumnTotals(TField &field, qreal left, qreal top, qreal width, qreal height)
{
    TTotalKind kind;
    if (CounterIndex(field) >= 0 || !TotalKindOf(field, kind))
        return;
    m_hasTotals = true;
    AddTotal(SummaryBand, field, kind, 0, left, top, width, height);
    for (int level = 1; level <= 4; ++level)
        if (LevelActive(level))
            AddTotal(GroupFooter[size_t(level - 1)], field, kind, level, left, top, width, height);
}

// Lays out the fields whose tag level puts them in a group header or the heading, from left to
// right as caption and value. The columns must be in DetailBand already, or a lookup field would
// find nothing to line up with.
void TListReport::SecondPass(TDataSet &data, qreal headingHeight)
{
    // The next free position for each group level, with index 0 used for the heading band.
    std::array<qreal, 5> running{};
    qreal headingLine = -1;
    for (TField *field : data.Fields()) {
        const int level = TagLevel(field->Tag());
        if (!((level >= 1 && level <= 4) || level == 7))
            continue;
        TReportBand &band = LevelBand(level);
        qreal &position = running[size_t(level == 7 ? 0 : level)];
        qreal top = 0;
        if (level == 7) {
            // Only the first heading field fixes the line and makes the band taller; the later
            // ones share its top.
            if (headingLine < 0) {
                headingLine = HeadingFieldsTop(band.Height);
                band.Height += 2 * headingHeight;
            }
            top = headingLine;
        }
        const QString lookup = field->LookupKeyFields();
        TBandItem value;
        value.Kind = TBandItemKind::Value;
        value.Field = field;
        value.Top = top;
        value.Height = headingHeight;
        value.AutoSize = true;
        value.Mask = NumberMask(*field);
        if (lookup.isEmpty()) {
            TBandItem caption;
            caption.Text = field->DisplayName() + QStringLiteral(": ");
            caption.Left = position;
            caption.Top = top;
            caption.Height = headingHeight;
            caption.AutoSize = true;
            position += TextWidth(caption, band, caption.Text);
            band.Items.append(caption);
        }
        value.Left = position;
        position += ValueAdvance(band, *field);
        // A lookup value whose column is found stands at that column with its fixed width. If none
        // is found, it stays at the running position without a caption.
        if (const TBandItem *column = lookup.isEmpty() ? nullptr : DetailItemOf(lookup)) {
            value.Left = column->Left;
            value.Width = column->Width;
            value.Alignment = column->Alignment;
            value.AutoSize = false;
            StyleLookupValue(value);
        }
        band.Items.append(value);
    }
}

void TListReport::Produce(TDataSet &data, TPageSink &sink)
{
    m_data = &data;
    data.FetchAll();
    m_counters.fill(0);
    // The totals must be emptied before StartReport, which fills them anew; clearing them later
    // would leave the items with indices to nothing.
    m_totals.clear();
    m_hasTotals = false;
    StartReport(data);
    // Geometry is asked only now, because laying out the columns may have turned the page.
    sink.BeginDocument(Geometry());
    const int rows = data.RecordCount();
    // Without rows the sink gets an empty document, and neither headers nor totals print.
    if (rows == 0) {
        sink.EndDocument();
        return;
    }
    Pager pager(*this, sink);
    const TField *printLine = data.FindField(QStringLiteral("PrintLine"));
    const TField *printGroup = data.FindField(QStringLiteral("PrintGroup"));
    // PrintGroup can hold back the header and footer of level 1, and the footers of the other
    // levels if PrintGroupRulesAllFooters says so. Headers of levels 2 to 4 print regardless, as
    // does everything when the field is absent.
    const auto groupPrints = [&](int level, bool footer, int row) {
        if (!printGroup || (level != 1 && !(footer && PrintGroupRulesAllFooters())))
            return true;
        return data.ValueAt(row, *printGroup).toBool();
    };
    const auto openGroups = [&](int from, int row) {
        for (int level = from; level <= 4; ++level) {
            if (!LevelActive(level))
                continue;
            // The counter restarts even if the header is disabled or held back.
            m_counters[size_t(level)] = 0;
            const TReportBand &header = GroupHeader[size_t(level - 1)];
            if (!header.Enabled)
                continue;
            if (header.ForceNewPage)
                pager.NewPageIfBody(row);
            if (groupPrints(level, false, row))
                pager.Band(header, row, false);
        }
    };
    const auto closeGroups = [&](int from, int row) {
        // Innermost level first, so footers close in the reverse order of their headers.
        for (int level = 4; level >= from; --level) {
            if (!LevelActive(level))
                continue;
            if (groupPrints(level, true, row))
                pager.Band(GroupFooter[size_t(level - 1)], row, false);
            // Reset only after the footer has printed the figures, and also when the footer was
            // held back, or they would run into the next group.
            for (TReportTotal &total : m_totals)
                if (total.Level == level)
                    total.Reset();
        }
    };

    std::array<QVariant, 4> groupValues;
    for (int row = 0; row < rows; ++row) {
        // The first row opens all groups. Later the outermost level that changed wins: a change at
        // level 2 closes 4, 3 and 2 and reopens 2, 3 and 4, while level 1 runs on.
        int breakLevel = row == 0 ? 1 : 0;
        for (int level = 1; level <= 4 && breakLevel == 0; ++level) {
            if (LevelActive(level) && !VariantsEqual(data.ValueAt(row, *GroupField(level)), groupValues[size_t(level - 1)]))
                breakLevel = level;
        }
        if (breakLevel > 0) {
            // The footers belong to the group that has just ended, so they print with its last
            // row. For the values A, A, B the footer of A uses row 1, and that of B comes after
            // the loop.
            if (row > 0)
                closeGroups(breakLevel, row - 1);
            // The inner levels are stored anew along with the changed one; otherwise the next row
            // would be compared with the previous group.
            for (int level = 1; level <= 4; ++level)
                if (LevelActive(level))
                    groupValues[size_t(level - 1)] = data.ValueAt(row, *GroupField(level));
            openGroups(breakLevel, row);
        }
        // A row held back by PrintLine is not counted, yet it still goes into the totals below.
        // The counters rise before the band is placed, so the first line of a group shows 1.
        if (!printLine || data.ValueAt(row, *printLine).toBool()) {
            for (int &counter : m_counters)
                ++counter;
            pager.Band(DetailBand, row, true);
        }
        // Rows are added after the break handling, so a new group's first row does not reach the
        // old group's footer. A Count needs no field value, and the 0 stands in for it.
        for (TReportTotal &total : m_totals)
            total.Add(total.Kind == TTotalKind::Count ? QVariant(0) : data.ValueAt(row, *total.Field));
    }
    // Closes the groups still open at the end of the data, before the grand totals print.
    closeGroups(1, rows - 1);
    pager.Band(SummaryBand, rows - 1, false);
    pager.Finish();
    sink.EndDocument();
}
