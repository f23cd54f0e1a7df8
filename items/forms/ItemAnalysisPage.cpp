/*
 * Shows an item's purchases and sales per fiscal period, as a grid or as a line chart, for the
 * period type given at construction. PageShown() runs the query through FillPeriods(), which
 * copies the rows into PeriodMDS, and then DrawChart() builds the series from that copy. Whether
 * PeriodMDS is open tells if the figures are current: ItemChanged() closes it, and the next
 * showing reads again. Grid, chart and period card all work from this memory table, so the query
 * is closed once it has been copied.
 */
#include "ItemAnalysisPage.h"

#include "FinItemPreview.h"
#include <items/master/ItemStatementSql.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>

#include <QCheckBox>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {

// The figure fields of PeriodMDS, which share one number format. FillPeriods() copies them by the
// same names, so a field added here must be added to its list and to the query as well.
const char *const PeriodFields[] = {"ITL_Q1", "ITL_Q2", "ITL_V1", "ITL_V2"};

} // namespace

TItemAnalysisPage::TItemAnalysisPage(const TItemSideContext &context, int periodType, QWidget *parent)
    : TItemSidePage(context, parent)
    , m_periodType(periodType)
{
    setObjectName(periodType == 1 ? QStringLiteral("MonthlyPage") : QStringLiteral("PeriodicPage"));
    PeriodQry = new TFIBDataSet(this);
    PeriodQry->setObjectName(QStringLiteral("PeriodQry"));
    PeriodQry->SetSelectSQL(ItemStatementSql::PeriodTotals());

    PeriodMDS = new TdxMemData(this);
    PeriodMDS->setObjectName(QStringLiteral("PeriodMDS"));
    // Hidden from the user but needed: it selects the period for the card and tells periods of the
    // same name apart in the chart.
    PeriodMDS->AddField(QStringLiteral("FP_NO"), ftInteger).SetVisible(false);
    PeriodMDS->AddField(QStringLiteral("FP_NAME"), ftString, 19);
    for (const char *name : PeriodFields)
        PeriodMDS->AddField(QLatin1String(name), ftFloat).SetDisplayFormat(QStringLiteral("#,##0.###"));
    auto *source = new TDataSource(this);
    source->SetDataSet(PeriodMDS);

    auto *layout = new QVBoxLayout(this);
    ChartChk = new QCheckBox(tr("Γραφική Ανάλυση  "), this);
    ChartChk->setObjectName(QStringLiteral("ChartChk"));
    layout->addWidget(ChartChk);
    m_views = new QStackedWidget(this);
    layout->addWidget(m_views, 1);

    PeriodGrid = new TDBGrid(m_views);
    PeriodGrid->setObjectName(QStringLiteral("PeriodGrid"));
    PeriodGrid->SetDataSource(source);
    PeriodGrid->SetColumns({{QStringLiteral("FP_NAME"), tr("Περίοδος"), 120, true},
                            {QStringLiteral("ITL_Q1"), tr("Αγορές (Ποσ)"), 90, true},
                            {QStringLiteral("ITL_V1"), tr("Αγορές (Αξία)"), 90, true},
                            {QStringLiteral("ITL_Q2"), tr("Πωλήσεις (Ποσ)"), 90, true},
                            {QStringLiteral("ITL_V2"), tr("Πωλήσεις (Αξία)"), 90, true}});
    PeriodGrid->SetReadOnly(true);
    PeriodGrid->SetRowSelect(true);
    m_views->addWidget(PeriodGrid);

    auto *chart = new QChart;
    PurchaseSeries = new QLineSeries(chart);
    PurchaseSeries->setName(tr("Αγορές (Ποσ)"));
    PurchaseSeries->setColor(Qt::red);
    SalesSeries = new QLineSeries(chart);
    SalesSeries->setName(tr("Πωλήσεις (Ποσ)"));
    chart->addSeries(PurchaseSeries);
    chart->addSeries(SalesSeries);
    PeriodAxis = new QBarCategoryAxis(chart);
    m_quantityAxis = new QValueAxis(chart);
    chart->addAxis(PeriodAxis, Qt::AlignBottom);
    chart->addAxis(m_quantityAxis, Qt::AlignLeft);
    // A series can be attached only to axes of its own chart, so both series and both axes are
    // added to the chart before this loop.
    for (QLineSeries *series : {PurchaseSeries, SalesSeries}) {
        series->attachAxis(PeriodAxis);
        series->attachAxis(m_quantityAxis);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    ChartView = new QChartView(chart, m_views);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    m_views->addWidget(ChartView);

    // The cast gives both branches a common pointer type, as the chart view and the grid are
    // different widget classes.
    connect(ChartChk, &QCheckBox::toggled, this,
            [this](bool chart) { m_views->setCurrentWidget(chart ? static_cast<QWidget *>(ChartView) : PeriodGrid); });
    connect(PeriodGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenPeriodCard(); });
}

TItemAnalysisPage::~TItemAnalysisPage() = default;

// Closing PeriodMDS marks its figures as out of date. A hidden page does no more than that, so
// stepping through items runs no period query for it; a visible page reads the new item at once.
void TItemAnalysisPage::ItemChanged()
{
    PeriodMDS->Close();
    PeriodQry->Close();
    if (isVisible())
        PageShown();
}

// An open PeriodMDS means the current item's periods are already loaded, so showing the page again
// costs no query.
void TItemAnalysisPage::PageShown()
{
    if (PeriodMDS->Active())
        return;
    FillPeriods();
    DrawChart();
}

// Expects PeriodMDS to be closed, which PageShown() checks before calling.
void TItemAnalysisPage::FillPeriods()
{
    const QVariant itemId = ItemId();
    PeriodQry->Close();
    // Without an item id the query runs with -1 instead of null, so PeriodMDS is still opened and
    // DrawChart() can read its fields.
    PeriodQry->ParamByName(QStringLiteral("IT_ID")).SetValue(itemId.isNull() ? QVariant(-1) : itemId);
    PeriodQry->ParamByName(QStringLiteral("FY_ID")).SetValue(FiscalYearId());
    PeriodQry->ParamByName(QStringLiteral("FP_TYPE")).SetValue(m_periodType);
    PeriodQry->Open();
    PeriodMDS->Open();
    // Keeps the grid from following each appended row. EnableControls() must come after the loop,
    // or the grid would stay detached from the data.
    PeriodMDS->DisableControls();
    for (PeriodQry->First(); !PeriodQry->Eof(); PeriodQry->Next()) {
        PeriodMDS->Append();
        for (const char *name : {"FP_NO", "FP_NAME", "ITL_Q1", "ITL_Q2", "ITL_V1", "ITL_V2"}) {
            const QString field = QLatin1String(name);
            PeriodMDS->FieldByName(field).SetValue(PeriodQry->FieldByName(field).Value());
        }
        PeriodMDS->Post();
    }
    PeriodMDS->First();
    PeriodMDS->EnableControls();
    PeriodQry->Close();
}

// Reads the rows by index through ValueAt() and does not move the current record, so the grid's
// selected period stays. The row number is the x value, which puts point n over category n of the
// axis.
void TItemAnalysisPage::DrawChart()
{
    QStringList names;
    QList<QPointF> bought;
    QList<QPointF> sold;
    // Starting both limits at 0 keeps the zero line in the chart: quantities of 5 and 12 give an
    // axis from 0 to 12, and one of -3 lowers the bottom to -3.
    double top = 0;
    double bottom = 0;
    const TField &number = PeriodMDS->FieldByName(QStringLiteral("FP_NO"));
    const TField &name = PeriodMDS->FieldByName(QStringLiteral("FP_NAME"));
    const TField &q1 = PeriodMDS->FieldByName(QStringLiteral("ITL_Q1"));
    const TField &q2 = PeriodMDS->FieldByName(QStringLiteral("ITL_Q2"));
    for (int row = 0; row < PeriodMDS->RecordCount(); ++row) {
        const double in = PeriodMDS->ValueAt(row, q1).toDouble();
        const double out = PeriodMDS->ValueAt(row, q2).toDouble();
        // The axis keeps one category per name: a repeated name takes its period number.
        QString label = PeriodMDS->ValueAt(row, name).toString();
        // A dropped duplicate would shift the later categories against their points. If periods 3
        // and 7 share a name, the second is labelled with the name and (7).
        if (names.contains(label))
            label += QStringLiteral(" (%1)").arg(PeriodMDS->ValueAt(row, number).toInt());
        names << label;
        bought << QPointF(row, in);
        sold << QPointF(row, out);
        top = std::max({top, in, out});
        bottom = std::min({bottom, in, out});
    }
    PeriodAxis->clear();
    PeriodAxis->append(names);
    PurchaseSeries->replace(bought);
    SalesSeries->replace(sold);
    // When all quantities are 0, or there are no periods, the axis runs from 0 to 1 instead of
    // having no height.
    m_quantityAxis->setRange(bottom, top > bottom ? top : bottom + 1);
}

// Does nothing without an item id or a current period row.
void TItemAnalysisPage::OpenPeriodCard()
{
    const QVariant itemId = ItemId();
    if (itemId.isNull() || !PeriodMDS->Active() || PeriodMDS->IsEmpty())
        return;
    // The item, period type and number must be set before exec(), since the card reads its period
    // from them. The card lives on the stack and exec() returns only when it is closed, so the
    // captured page outlives the callback.
    TFinItemPreviewForm card(this);
    card.FpType = m_periodType;
    card.ItId = itemId.toInt();
    card.FpNo = PeriodMDS->FieldByName(QStringLiteral("FP_NO")).AsInteger();
    card.OpenRecord = [this](const TItemStatementTarget &target) {
        return OpenRecordModal(target.ClassName, target.Condition, target.RightId);
    };
    card.exec();
}
