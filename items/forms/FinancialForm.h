#pragma once

#include <core/forms/ModlFrm.h>

#include <QList>
#include <QString>


class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TdxMemData;

namespace fb {
class Transaction;
}

// One purchase line of the profitability view: buy and sale net values at the
// item's stored markup, without VAT or fixed cost.
struct TFinancialLine
{
    QString Barcode;
    QString Desc;
    double Quant = 0;
    double Price = 0;
    double BuyNetValue = 0;
    double ItemMarkup = 0;
    double SaleNetValue = 0;
    double Profit = 0;
    double Markup = 0;
    double Margin = 0;
    // Drawn in red: the margin is at least the markup, or either is at most 0.
    bool Warning = false;
};

// The lines and totals ("Σύνολα") of one purchase document.
struct TFinancialFigures
{
    QList<TFinancialLine> Lines;
    double BuyNetValue = 0;
    double SaleNetValue = 0;
    double Profit = 0;
    double Markup = 0;
    double Margin = 0;
};

// Reads the figures of the document lines RC_ID = rcId, IS_POS = rcPos. A line or
// total with a net value of 0 gets markup or margin 0 instead of a division by zero.
TFinancialFigures ReadFinancialFigures(fb::Transaction &transaction, int rcId, int rcPos);

// "Ανάλυση κερδοφορίας ": the profitability view of a re-priced purchase document.
class TFinancialForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TFinancialForm(QWidget *parent = nullptr);
    ~TFinancialForm() override;

    // Loads the lines and totals of the document.
    void Open(int rcId, int rcPos);
    const TFinancialFigures &Figures() const { return m_figures; }

    // "Αποθήκευση σε Excel": the lines go to the Excel destination of the reports'
    // print-destination dialog. False when the dialog is not there.
    bool SaveToExcel();

    QTableView *LinesGrid;
    QStandardItemModel *LinesModel;
    QLabel *LblTotals;
    QPushButton *BtnExcel;
    // The lines as the print destinations read them.
    TdxMemData *LinesMDS;

private:
    TFinancialFigures m_figures;
};
