#pragma once

#include <core/forms/ModlFrm.h>

#include <array>

class QAbstractSeries;
class QChart;
class QChartView;
class QLabel;
class TDataSet;
class TField;

// One chart series as the print-destination dialog hands it over: its style (1
// bar, 2 pie, 3 horizontal bar, 4 line, 5 area, 6 fast line; anything else: no
// series), the field of its labels (none: numbered) and of its values, and the
// series the chart window made of it (it belongs to the window's chart).
struct ChartSeriesSlot
{
    int Style = 0;
    TField *XField = nullptr;
    TField *ValueField = nullptr;
    QAbstractSeries *Series = nullptr;
};

// The chart window: up to four series of a data set on one chart, shown maximised.
class T_ChartBaseForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_ChartBaseForm(QWidget *parent = nullptr);
    ~T_ChartBaseForm() override;

    // Adds the text as a line of the chart's title and makes it the caption.
    void SetTitle(const QString &text);
    // Builds the series of the slots from the data set's rows; with show 1 the
    // window is then shown modally.
    void ShowDataSet(TDataSet &data, int show);

    std::array<ChartSeriesSlot, 4> ChartSeriesSlots;
    QChart *Chart1;
    QChartView *ChartView;
    QLabel *Foot;

protected:
    virtual void BuildSeries(TDataSet &data);
};
