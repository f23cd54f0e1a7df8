#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

class QBarCategoryAxis;
class QChartView;
class QCheckBox;
class QLineSeries;
class QValueAxis;
class TDataSet;
class TDBGrid;
class TdxMemData;

// The content of a totals page of the trading-party window: the period rows copied
// into a memory table (FP_NO, FP_NAME, ATL_V1, ATL_V2, ATL_TZR), shown as a grid or,
// while the check box "Γραφική Ανάλυση  " is ticked, as the two lines "Χρέωση" and
// "Πίστωση" over the periods, labelled by period name or by period number.
class TAccountTotalsCharts final : public QWidget
{
    Q_OBJECT
public:
    enum TPeriodLabel { plName, plNumber };
    enum TLine { lnDebit = 0, lnCredit = 1 };

    TAccountTotalsCharts(TPeriodLabel label, const QString &tableName, QWidget *parent = nullptr);
    ~TAccountTotalsCharts() override;

    // Empties the memory table, copies every row of totals into it and redraws the chart.
    void Fill(TDataSet &totals);
    // Shows the chart panel and hides the grid panel when on, the reverse when not.
    void ShowChart(bool on);

    // The period labels along the chart's axis and the points of one line
    // (x = row index, y = the figure; an empty figure counts as zero).
    QStringList PeriodLabels() const;
    QList<QPointF> LinePoints(TLine line) const;
    QString LineName(TLine line) const;

    TdxMemData *TotalsMDS;
    TDBGrid *Grid;
    QCheckBox *ChartChkBox;
    QWidget *GridPanel;
    QWidget *ChartPanel;

private:
    TPeriodLabel m_label;
    QChartView *m_view;
    QLineSeries *m_debit;
    QLineSeries *m_credit;
    QBarCategoryAxis *m_axisX;
    QValueAxis *m_axisY;
};
