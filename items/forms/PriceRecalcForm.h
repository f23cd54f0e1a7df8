#pragma once

#include <items/parties/PriceRecalc.h>

#include <core/forms/ModlFrm.h>

#include <QList>

class QStandardItem;
class QStandardItemModel;
class QTableView;
class TFormRegistry;

// "Επανακοστολόγηση Τιμών Λιανικής Πώλησης": re-prices the items of a saved
// purchase document from their new cost and the item markups, and writes the new
// prices and markups to the item master in one transaction.
class TReCalcPriceForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // Grid columns; the markup and new-price columns are editable.
    enum Column {
        ColAA, ColBarcode, ColDesc, ColPrice, ColCost, ColOldPrice, ColMarkup, ColNewPrice,
        ColCostW, ColWhMarkup, ColNewWhPrice, ColSuggPrice, ColMargin, ColProfit, ColCount
    };

    // One document line with what the save writes for it.
    struct TLine
    {
        TRecalcLine Input;
        TPriceLineUpdate Update;
        QString Desc;
        double Price = 0;
        double Cost = 0;
        double CostW = 0;
        double Margin = 0;
        double Profit = 0;
    };

    explicit TReCalcPriceForm(QWidget *parent = nullptr);
    ~TReCalcPriceForm() override;

    // Loads the lines of document (rcId, rcPos) and computes every price.
    void Open(int rcId, int rcPos);

    // A new markup gives the new price; a typed price gives the markup back.
    void SetMarkup(int row, double markup);
    void SetNewPrice(int row, double price);
    void SetWhMarkup(int row, double markup);
    void SetNewWhPrice(int row, double price);

    // Asks "Να καταχωρηθούν οι μεταβολές;" and writes every change in one
    // transaction; a failure rolls all of it back and is shown. True once saved.
    bool Save();

    const QList<TLine> &Lines() const { return m_lines; }
    const TRecalcOptions &Options() const { return m_options; }
    void SetOptions(const TRecalcOptions &options);

    QTableView *LinesGrid;
    QStandardItemModel *LinesModel;

private:
    void RecalcAllLines();
    void RecalcRetail(TLine &line);
    void RecalcWholesale(TLine &line);
    void ShowLine(int row);
    void CellChanged(QStandardItem *item);
    void BtnOkClick();

    TRecalcOptions m_options;
    QList<TLine> m_lines;
    int m_rcId = 0;
    int m_rcPos = 0;
    bool m_showing = false;
};

// Registers the price recalculation window.
void RegisterPriceRecalcForms(TFormRegistry &registry);
