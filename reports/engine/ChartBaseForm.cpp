/*
 * Turns the rows of a data set into Qt Charts series on one chart. The caller fills
 * ChartSeriesSlots, adds title lines with SetTitle, then calls ShowDataSet, which has BuildSeries
 * fill the chart before the window opens. Each usable slot reads its labels and values from the
 * rows, becomes a series and then takes its axes: pies none, horizontal bars one shared pair, the
 * other styles another. The chart owns the series and axes; a slot only points to its series.
 */
#include "ChartBaseForm.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace {

bool IsDateField(const TField &field)
{
    return field.DataType() == ftDate || field.DataType() == ftTime || field.DataType() == ftDateTime;
}

} // namespace

// The members are built in the order of their declaration: the view needs Chart1 and takes
// ownership of it.
T_ChartBaseForm::T_ChartBaseForm(QWidget *parent)
    : T_ModalForm(parent)
    , Chart1(new QChart)
    , ChartView(new QChartView(Chart1, PanClient))
    , Foot(new QLabel(PanClient))
{
    setObjectName(QStringLiteral("T_ChartBaseForm"));
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPointSize(12);
    Chart1->setTitleFont(titleFont);
    Chart1->setTitleBrush(QBrush(Qt::blue));
    Chart1->setBackgroundBrush(QBrush(Qt::white));
    ChartView->setRenderHint(QPainter::Antialiasing);
    Foot->setText(QStringLiteral("orvanta information technologies s.a.\nwww.orvanta.gr"));
    Foot->setAlignment(Qt::AlignRight);
    QFont footFont(QStringLiteral("Tahoma"));
    footFont.setPointSize(7);
    footFont.setItalic(true);
    Foot->setFont(footFont);
    Foot->setStyleSheet(QStringLiteral("color: navy"));
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(ChartView, 1);
    layout->addWidget(Foot);
    BtnCancel->hide();
    resize(900, 600);
}

T_ChartBaseForm::~T_ChartBaseForm() = default;

void T_ChartBaseForm::SetTitle(const QString &text)
{
    // The title is read as HTML, so the break tag starts a new line: after the texts A and B the
    // title has two lines and the caption is B.
    Chart1->setTitle(Chart1->title().isEmpty() ? text : Chart1->title() + QStringLiteral("<br>") + text);
    setWindowTitle(text);
}

void T_ChartBaseForm::ShowDataSet(TDataSet &data, int show)
{
    BuildSeries(data);
    if (show == 1) {
        setWindowState(Qt::WindowMaximized);
        exec();
    }
}

void T_ChartBaseForm::BuildSeries(TDataSet &data)
{
    data.FetchAll();
    const int rows = data.RecordCount();
    QAbstractAxis *labelAxis = nullptr;
    QValueAxis *valueAxis = nullptr;
    QBarCategoryAxis *sideLabels = nullptr;
    QValueAxis *bottomValues = nullptr;
    for (ChartSeriesSlot &slot : ChartSeriesSlots) {
        // Cleared first, so that a slot skipped below does not keep the series of an earlier
        // build.
        slot.Series = nullptr;
        if (!slot.ValueField || slot.Style < 1 || slot.Style > 6)
            continue;
        QStringList labels;
        QList<double> values;
        QList<double> xs;
        const bool dates = slot.XField && IsDateField(*slot.XField);
        for (int row = 0; row < rows; ++row) {
            labels.append(slot.XField ? data.DisplayTextAt(row, *slot.XField) : QString::number(row + 1));
            values.append(data.ValueAt(row, *slot.ValueField).toDouble());
            // Without dates x is the row index, which is also where a category axis puts that
            // row's label. Dates become milliseconds since 1970, as QDateTimeAxis measures them.
            xs.append(dates ? double(data.ValueAt(row, *slot.XField).toDateTime().toMSecsSinceEpoch()) : row);
        }
        const QString name = slot.ValueField->DisplayName();
        QAbstractSeries *series = nullptr;
        switch (slot.Style) {
        case 2: {
            auto *pie = new QPieSeries;
            for (int row = 0; row < rows; ++row)
                pie->append(labels.at(row), values.at(row))->setLabelVisible(true);
            series = pie;
            break;
        }
        case 1:
        case 3: {
            auto *set = new QBarSet(name);
            set->append(values);
            QAbstractBarSeries *bars = slot.Style == 1 ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                                       : new QHorizontalBarSeries;
            bars->append(set);
            series = bars;
            break;
        }
        default: {
            auto *line = new QLineSeries;
            for (int row = 0; row < rows; ++row)
                line->append(xs.at(row), values.at(row));
            if (slot.Style == 5) {
                auto *area = new QAreaSeries(line);
                // QAreaSeries does not take over its line, so the parent makes sure that it is
                // deleted with the area.
                line->setParent(area);
                series = area;
            } else {
                series = line;
            }
            break;
        }
        }
        series->setName(name);
        // attachAxis works only between a series and an axis that are on the same chart, so both
        // are added before they are joined.
        Chart1->addSeries(series);
        slot.Series = series;
        if (slot.Style == 2)
            continue;
        if (slot.Style == 3) {
            // Horizontal bars turn the axes round, labels on the left and values at the bottom.
            // The first such slot creates the pair with its labels; later ones share it.
            if (!sideLabels) {
                sideLabels = new QBarCategoryAxis;
                sideLabels->append(labels);
                Chart1->addAxis(sideLabels, Qt::AlignLeft);
                bottomValues = new QValueAxis;
                Chart1->addAxis(bottomValues, Qt::AlignBottom);
            }
            series->attachAxis(sideLabels);
            series->attachAxis(bottomValues);
            continue;
        }
        if (!labelAxis) {
            // Bars stand at category positions, so they get a category axis even when the labels
            // are dates.
            if (dates && slot.Style != 1) {
                auto *axis = new QDateTimeAxis;
                axis->setFormat(QStringLiteral("d/M/yyyy"));
                labelAxis = axis;
            } else {
                auto *axis = new QBarCategoryAxis;
                axis->append(labels);
                labelAxis = axis;
            }
            if (slot.XField)
                labelAxis->setTitleText(slot.XField->DisplayName());
            Chart1->addAxis(labelAxis, Qt::AlignBottom);
            valueAxis = new QValueAxis;
            Chart1->addAxis(valueAxis, Qt::AlignLeft);
        }
        series->attachAxis(labelAxis);
        series->attachAxis(valueAxis);
    }
}
