#pragma once

#include "ReportPage.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

class TDataSet;
class TField;

// What a band holds: a fixed text, a field's value, a line counter, a column
// total or "Σελίδα " with the page number. Positions are relative to the band, in
// the engine's measure.
enum class TBandItemKind { Label, Value, Counter, Total, PageNumber };

struct TBandItem
{
    TBandItemKind Kind = TBandItemKind::Label;
    qreal Left = 0;
    qreal Top = 0;
    qreal Width = 0;
    qreal Height = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
    // The width follows the printed text.
    bool AutoSize = false;
    // A long text wraps inside the width and makes its band taller.
    bool WordWrap = false;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    qreal PointSize = 0;
    // A rule under the item's box (text reports: on its last line).
    bool LineBelow = false;
    QString Text;
    TField *Field = nullptr;
    // Numeric mask of a value or total.
    QString Mask;
    // Counter: 0 GenCounter, 1 to 4 the counter of that group level.
    int Counter = 0;
    // Total: index into the report's totals.
    int Total = -1;
};

struct TReportBand
{
    qreal Height = 0;
    bool Enabled = true;
    bool Visible = true;
    bool ForceNewPage = false;
    bool LineAbove = false;
    bool LineBelow = false;
    // The band's font where it differs from the report's (graphic reports).
    qreal PointSize = 0;
    bool Bold = false;
    bool Italic = false;
    QList<TBandItem> Items;
    QList<TPageLine> Lines;

    bool HasFields() const { return !Items.isEmpty(); }
};

// A column total of one group level (1 to 4) or of the whole report (0).
enum class TTotalKind { Sum, Average, Min, Max, Count };

struct TReportTotal
{
    TTotalKind Kind = TTotalKind::Sum;
    TField *Field = nullptr;
    int Level = 0;
    qint64 Rows = 0;
    qint64 Values = 0;
    double Sum = 0;
    double Min = 0;
    double Max = 0;

    void Add(const QVariant &value);
    double Result() const;
    void Reset();
};

// The settings of one group level as the print dialogs hand them over.
struct TGroupOptions
{
    bool NewPage = false;
    QString TotalCaption;
    bool NoTotals = false;
};

// A group level as the print-destination dialog keeps it: the field (none: the
// level is not used) and its options.
struct ReportGroupLevel
{
    TField *Field = nullptr;
    bool NewPage = false;
    QString TotalCaption;
    bool NoTotals = false;
};

// What the graphic and the text list-report engines share: the bands, the field
// properties they read (Tag mod 8 with its sign, bit 3, counters, "PrintLine",
// "PrintGroup", LookupKeyFields, DefaultExpression), the totals and the walk over the
// rows that lays the bands out into pages of the page model.
class TListReport
{
public:
    TListReport();
    virtual ~TListReport();
    TListReport(const TListReport &) = delete;
    TListReport &operator=(const TListReport &) = delete;

    // The level's group breaks whenever the field's value changes; the field's Tag
    // gets bit 3. Levels outside 1 to 4 are ignored.
    void SetGroupBandField(int level, TField *field);
    TField *GroupField(int level) const;
    bool LevelActive(int level) const;

    void SetUserTitle(const QString &text) { UsrTitle = text; }
    // Position 0 left, 1 centre, 2 right; other positions are ignored.
    void SetHeading(int position, const QString &text);

    // Lays the report out over the rows of data and hands its pages to sink. An
    // empty data set gives no page.
    void Produce(TDataSet &data, TPageSink &sink);

    // The counters while and after a run: GenCounter, then levels 1 to 4.
    int GenCounter() const { return m_counters[0]; }
    int GrpCounter(int level) const;

    QString ReportTitle;
    QString UsrTitle;
    std::array<QString, 3> Headings;
    std::array<TGroupOptions, 4> GroupOptions;
    QString ExportFileName;
    qreal NextLeft = 0;

    // Field properties as both engines read them.
    static int TagLevel(int tag) { return tag % 8; }
    // The counter a field prints (0 GEN, 1-4 the levels), -1 for other fields.
    static int CounterIndex(const TField &field);
    // The total function of a field's default expression; false when it has none.
    static bool TotalKindOf(const TField &field, TTotalKind &kind);
    // "#" when no currency decimals, else "0." and that many zeros.
    static QString CurrencyMask();
    // The mask of a numeric column or total: the currency mask for money float
    // fields, else the field's display format.
    static QString NumberMask(const TField &field);
    // format with its decimals placeholders ("0.q" quantity, "0.p" price, "0.v" value, "0.c"
    // cost) replaced by the masks of the decimals the settings give.
    static QString DecimalsFormat(QString format);
    // Formats as the report start does: numeric alignment and masks with the
    // decimals placeholders, dates by dateFormat, times "hh:nn:ss".
    static void ApplyFieldFormats(TDataSet &data, const QString &dateFormat);

protected:
    // The report start: measures, formats the fields and builds the bands.
    virtual void StartReport(TDataSet &data) = 0;
    virtual TPageGeometry Geometry() const = 0;
    // The text of a value item at a row.
    virtual QString ValueText(const TBandItem &item, int row);
    // Height an item needs for its text (word-wrapped items grow), in band measure.
    virtual qreal TextHeight(const TBandItem &item, const TReportBand &band, const QString &text) const = 0;
    // Width of a text in an item's font, for items whose width follows the text.
    virtual qreal TextWidth(const TBandItem &item, const TReportBand &band, const QString &text) const = 0;
    // Whether a band other than the detail band prints (text files without headers).
    virtual bool DecorationPrints() const { return true; }
    // Whether "PrintGroup" also rules the footers of levels 2 to 4.
    virtual bool PrintGroupRulesAllFooters() const { return false; }
    // Text reports put a band's line above on its first line; graphic ones draw it.
    virtual void AddBandFrames(const TReportBand &band, const QRectF &rect, TReportPage &page) const;

    // Shared layout steps. The second pass places the group-header and heading
    // fields (Tag mod 8 = 1-4 and 7) into their bands.
    void SecondPass(TDataSet &data, qreal headingHeight);
    virtual qreal ValueAdvance(const TReportBand &band, const TField &field) const = 0;
    // Where the heading fields go in a heading band that was height high before them.
    virtual qreal HeadingFieldsTop(qreal height) const { return height; }
    virtual void StyleLookupValue(TBandItem &item) const = 0;
    // Adds a total of a field to a band at the given place; returns its item.
    TBandItem &AddTotal(TReportBand &band, TField &field, TTotalKind kind, int level, qreal left, qreal top,
                        qreal width, qreal height);
    TReportBand &LevelBand(int tagLevel);
    // The detail cell of a visible field (its counter or its value) and its title
    // in the column header.
    static TBandItem ColumnCell(TField &field, qreal left, qreal width, qreal height);
    static TBandItem ColumnTitle(const TField &field, qreal left, qreal width, qreal height);
    // The totals of a column with a total function: in the summary and in the
    // footer of every active level.
    void AddColumnTotals(TField &field, qreal left, qreal top, qreal width, qreal height);
    // The detail item bound to a field of that name, nullptr when none.
    const TBandItem *DetailItemOf(const QString &fieldName) const;

    TReportBand PageHeaderBand;
    TReportBand HeadingBand;
    TReportBand ColHeaderBand;
    TReportBand UnderBand;
    std::array<TReportBand, 4> GroupHeader;
    TReportBand DetailBand;
    std::array<TReportBand, 4> GroupFooter;
    TReportBand SummaryBand;
    TReportBand PageFooterBand;
    std::vector<TReportTotal> m_totals;
    bool m_hasTotals = false;
    TDataSet *m_data = nullptr;
    std::array<int, 5> m_counters{};

private:
    class Pager;
    std::array<TField *, 4> m_groupFields{};
};
