#pragma once

#include "ItemSidePage.h"

class QBarCategoryAxis;
class QChartView;
class QCheckBox;
class QLineSeries;
class QStackedWidget;
class QValueAxis;
class TDBGrid;
class TFIBDataSet;
class TdxMemData;

// The pages "Μηνιαία Ανάλυση" (period type 1) and "Περιοδική Ανάλυση" (type 2): the
// item's movements in each period of the current fiscal year, as a grid or as a line
// chart of the quantities bought and sold; a double click opens the period's card.
class TItemAnalysisPage final : public TItemSidePage
{
    Q_OBJECT
public:
    TItemAnalysisPage(const TItemSideContext &context, int periodType, QWidget *parent = nullptr);
    ~TItemAnalysisPage() override;

    int PeriodType() const { return m_periodType; }

    // The periods are read again when the page is next shown.
    void ItemChanged() override;
    // Copies the periods into the memory table when it is closed, and draws the chart.
    void PageShown() override;
    // Opens the card of the current period for the item (when it has an id).
    void OpenPeriodCard();

    TFIBDataSet *PeriodQry;
    // FP_NO, FP_NAME, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2 of each period.
    TdxMemData *PeriodMDS;
    TDBGrid *PeriodGrid;
    // "Γραφική Ανάλυση  ": the chart instead of the grid.
    QCheckBox *ChartChk;
    QChartView *ChartView;
    // "Αγορές (Ποσ)" (ITL_Q1) and "Πωλήσεις (Ποσ)" (ITL_Q2) over the period names.
    QLineSeries *PurchaseSeries;
    QLineSeries *SalesSeries;
    QBarCategoryAxis *PeriodAxis;

private:
    void FillPeriods();
    void DrawChart();

    int m_periodType;
    QStackedWidget *m_views;
    QValueAxis *m_quantityAxis;
};
