/*
 * Copies period totals into an in-memory table and presents them either as a read-only grid or as
 * a chart with two lines. The constructor builds both views once; Fill then reloads the table, the
 * series and the axes from a single pass over the source, so both views come from the same rows.
 * Ticking the check box only swaps the visible panel through ShowChart and touches no data. The
 * accessors at the end read back from the chart objects and so report the state left by the last
 * Fill.
 */
#include "AccountTotalsCharts.h"

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QCheckBox>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

TAccountTotalsCharts::TAccountTotalsCharts(TPeriodLabel label, const QString &tableName, QWidget *parent)
    : QWidget(parent)
    , TotalsMDS(new TdxMemData(this))
    , m_label(label)
{
    TotalsMDS->setObjectName(tableName);
    // Fill copies by field name, so these names have to match both its list and the columns of the
    // source; a new column needs a change in both places.
    TotalsMDS->AddField(QStringLiteral("FP_NO"), ftInteger);
    TotalsMDS->AddField(QStringLiteral("FP_NAME"), ftString, 28);
    for (const char *name : {"ATL_V1", "ATL_V2", "ATL_TZR"})
        TotalsMDS->AddField(QLatin1String(name), ftFloat).SetDisplayFormat(QStringLiteral("0.00;-0.00;#"));
    TotalsMDS->Open();
    auto *source = new TDataSource(this);
    source->SetDataSet(TotalsMDS);

    ChartChkBox = new QCheckBox(tr("Γραφική Ανάλυση  "), this);
    ChartChkBox->setObjectName(QStringLiteral("ChartChkBox"));
    GridPanel = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(GridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new TDBGrid(GridPanel);
    Grid->SetDataSource(source);
    Grid->SetColumns({{QStringLiteral("FP_NO"), tr("α/α"), 40, true},
                      {QStringLiteral("FP_NAME"), tr("Περίοδος"), 140, true},
                      {QStringLiteral("ATL_V1"), tr("Χρέωση"), 100, true},
                      {QStringLiteral("ATL_V2"), tr("Πίστωση"), 100, true},
                      {QStringLiteral("ATL_TZR"), tr("Τζίρος"), 100, true}});
    Grid->SetReadOnly(true);
    Grid->SetRowSelect(true);
    gridLayout->addWidget(Grid);

    // The chart owns its series and axes, the view owns the chart.
    auto *chart = new QChart;
    m_debit = new QLineSeries;
    m_debit->setName(tr("Χρέωση"));
    m_credit = new QLineSeries;
    m_credit->setName(tr("Πίστωση"));
    chart->addSeries(m_debit);
    chart->addSeries(m_credit);
    m_axisX = new QBarCategoryAxis;
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    // A series can be attached to an axis only when both already belong to the same chart, hence
    // this loop comes after addSeries and addAxis.
    for (QLineSeries *series : {m_debit, m_credit}) {
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    ChartPanel = new QWidget(this);
    auto *chartLayout = new QVBoxLayout(ChartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(chart, ChartPanel);
    m_view->setRenderHint(QPainter::Antialiasing);
    chartLayout->addWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChartChkBox);
    layout->addWidget(GridPanel, 1);
    layout->addWidget(ChartPanel, 1);
    // Sets the starting state by hand: the box begins unticked and toggled fires on changes alone.
    ShowChart(false);
    connect(ChartChkBox, &QCheckBox::toggled, this, [this](bool on) { ShowChart(on); });
}

TAccountTotalsCharts::~TAccountTotalsCharts() = default;

void TAccountTotalsCharts::ShowChart(bool on)
{
    ChartPanel->setVisible(on);
    GridPanel->setVisible(!on);
}

// Leaves the cursor of totals at its end. An inactive dataset is not an error: the table, the
// labels and both lines simply end up empty.
void TAccountTotalsCharts::Fill(TDataSet &totals)
{
    // Keeps the grid from following every Append while the rows are replaced.
    TotalsMDS->DisableControls();
    TotalsMDS->Close();
    TotalsMDS->Open();
    QList<QPointF> debit, credit;
    QStringList labels;
    if (totals.Active()) {
        totals.First();
        while (!totals.Eof()) {
            TotalsMDS->Append();
            for (const char *name : {"FP_NO", "FP_NAME", "ATL_V1", "ATL_V2", "ATL_TZR"})
                TotalsMDS->FieldByName(QLatin1String(name)).SetValue(totals.FieldByName(QLatin1String(name)).Value());
            TotalsMDS->Post();
            // The size before the append is the row index, so the third row gets x = 2; a category
            // axis places its categories at 0, 1, 2 and so on.
            const qreal x = debit.size();
            debit.append({x, totals.FieldByName(QStringLiteral("ATL_V1")).AsFloat()});
            credit.append({x, totals.FieldByName(QStringLiteral("ATL_V2")).AsFloat()});
            labels.append(m_label == plName ? totals.FieldByName(QStringLiteral("FP_NAME")).AsString().trimmed()
                                            : totals.FieldByName(QStringLiteral("FP_NO")).AsString());
            totals.Next();
        }
    }
    TotalsMDS->First();
    TotalsMDS->EnableControls();

    // Appending adds to the categories already there, so those of the previous Fill must go first.
    m_axisX->clear();
    m_axisX->append(labels);
    m_debit->replace(debit);
    m_credit->replace(credit);
    // Both bounds start at zero, so the zero line stays in view: figures of 120 and 300 give 0 to
    // 300, while -50 and 80 give -50 to 80. Without rows, or with zeros alone, the bounds are
    // equal and the range becomes 0 to 1 to keep some height.
    double low = 0, high = 0;
    for (const QList<QPointF> *points : {&debit, &credit})
        for (const QPointF &point : *points) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    m_axisY->setRange(low, high > low ? high : low + 1);
    m_axisY->applyNiceNumbers();
}

QStringList TAccountTotalsCharts::PeriodLabels() const
{
    return m_axisX->categories();
}

QList<QPointF> TAccountTotalsCharts::LinePoints(TLine line) const
{
    return (line == lnDebit ? m_debit : m_credit)->points();
}

QString TAccountTotalsCharts::LineName(TLine line) const
{
    return (line == lnDebit ? m_debit : m_credit)->name();
}
