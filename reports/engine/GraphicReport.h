#pragma once

#include "ListReport.h"

#include <QFont>
#include <QHash>

#include <memory>

class QFontMetricsF;
class QImage;

// The graphic list report's base: A4 portrait, font Tahoma (or what the system
// substitutes for it), page header with the report and user titles, a heading
// line, the detail band and the page footer; measures in report pixels (96 to
// the inch). RunReport runs it once to the screen, a printer or a file.
class T_ReportBaseForm : public TListReport
{
public:
    T_ReportBaseForm();
    ~T_ReportBaseForm() override;

    void SetReportTitle(const QString &text) { ReportTitle = text; }

    // Mode 1 preview, 2 print on PrinterName (a name no printer has: the default
    // printer) with Copies, 3 the CSV export and 4 the HTML export into
    // ExportFileName; other modes do nothing. False when an export could not be
    // written (ErrorText says why).
    bool RunReport(TDataSet &data, int mode);

    // n characters of the detail font, in report pixels.
    qreal CharsToWidth(int n) const;
    // FontName (or what the system substitutes for it) at FontSize points.
    QFont ReportFont() const;

    int FontSize = 8;
    QString FontName = QStringLiteral("Tahoma");
    QString PrinterName;
    int Copies = 1;
    QString ErrorText;
    // Width of 25 zeros in the detail font plus 1, measured at each run start.
    qreal CharWidth25 = 0;
    qreal HeadingHeight = 16;

protected:
    TPageGeometry Geometry() const override;
    QString ValueText(const TBandItem &item, int row) override;
    qreal TextHeight(const TBandItem &item, const TReportBand &band, const QString &text) const override;
    qreal TextWidth(const TBandItem &item, const TReportBand &band, const QString &text) const override;
    qreal ValueAdvance(const TReportBand &band, const TField &field) const override;
    void StyleLookupValue(TBandItem &item) const override;
    void StartReport(TDataSet &data) override;

    // Builds the run-time contents of the bands; T_ReportForm lays out the columns.
    virtual void BuildColumnReport(TDataSet &data) = 0;

    // The printable width of the page as it stands.
    qreal PageHeaderWidth() const;
    // The printable width of the sheet turned to landscape.
    qreal LandscapeWidth() const;
    // The metrics of a font of the report (point size 0: the report's size).
    const QFontMetricsF &Metrics(qreal pointSize, bool bold, bool italic, bool underline) const;

    bool m_landscape = false;

private:
    std::unique_ptr<QImage> m_measureDevice;
    mutable QHash<int, std::shared_ptr<QFontMetricsF>> m_metrics;
};

// The graphic list report laid out at run time from the data set's fields: column
// header with its underline, four group levels with their footers, grand totals.
class T_ReportForm final : public T_ReportBaseForm
{
protected:
    void BuildColumnReport(TDataSet &data) override;

public:
    // The widths in characters of the visible columns, narrowed where they would
    // not fit even on a landscape sheet: text columns (they wrap) give up
    // characters, widest first, down to MinTextChars; numbers keep their width.
    QList<int> FittedColumnChars(const TDataSet &data) const;

    static constexpr int MinTextChars = 8;

private:
    void ApplyNewPageFlags();
};
