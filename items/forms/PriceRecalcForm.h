#pragma once

#include <items/parties/PriceRecalc.h>

#include <core/forms/ModlFrm.h>

#include <QList>

class QStandardItem;
class QStandardItemModel;
class QTableView;
class TDataSet;
class TFormRegistry;

// "Επανακοστολόγηση Τιμών Λιανικής Πώλησης": re-prices the items of a saved
// purchase document from their new cost and the item markups, re-prices the
// customer price-list prices of the same barcodes, and writes the new prices and
// markups to the item master in one transaction. After the save it shows the
// profitability view and offers shelf labels of the changed prices.
class TReCalcPriceForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // Grid columns; the markup and new-price columns are editable.
    enum Column {
        ColAA, ColBarcode, ColDesc, ColR, ColPrice, ColCost, ColOldPrice, ColMarkup, ColNewPrice,
        ColCostW, ColWhMarkup, ColNewWhPrice, ColSuggPrice, ColMargin, ColProfit, ColCount
    };
    // Columns of the customer price-list rows; the discount and the new price are editable.
    enum CustomerColumn {
        CustAA, CustBarcode, CustDesc, CustR, CustPriceList, CustOldPrice, CustDisc, CustNewPrice, CustCount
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

    // Loads the lines of document (rcId, rcPos), computes every price, takes the
    // suggested prices of PurchaseLines and, when they are on, loads the customer prices.
    void Open(int rcId, int rcPos);

    // A new markup gives the new price; a typed price gives the markup back. The
    // customer prices of the line's barcode follow the new retail price.
    void SetMarkup(int row, double markup);
    void SetNewPrice(int row, double price);
    void SetWhMarkup(int row, double markup);
    void SetNewWhPrice(int row, double price);

    // Every line takes the first non-zero IT_SUGGPRICE of its barcode in PurchaseLines.
    void TakeSuggestedPrices();
    // Loads the customer price-list rows of every line's barcode; the panel
    // "Ειδικές Τιμές Πελατών" is shown when there are any.
    void LoadCustomerPrices();
    // A discount gives the customer row's price from its line's new price, and back.
    void SetCustomerDiscount(int row, double discount);
    void SetCustomerPrice(int row, double price);
    // Every customer row of barcode derives its price again from its own discount.
    void ReapplyCustomerDiscounts(const QString &barcode);

    // Opens the item master on the line's item, modally.
    void OpenItem(int row);

    // Asks "Να καταχωρηθούν οι μεταβολές;" and writes every change, customer prices
    // included, in one transaction; a failure rolls all of it back and is shown.
    // After the commit: the profitability view and the label prompt. True once saved.
    bool Save();

    const QList<TLine> &Lines() const { return m_lines; }
    const QList<TCustomerPriceRow> &CustomerRows() const { return m_customers; }
    const TRecalcOptions &Options() const { return m_options; }
    void SetOptions(const TRecalcOptions &options);

    // The purchase document form's line data set (it_barcode, IT_SUGGPRICE), set by
    // the caller before Open; nullptr takes no suggested prices.
    TDataSet *PurchaseLines = nullptr;

    QTableView *LinesGrid;
    QStandardItemModel *LinesModel;
    // "Ειδικές Τιμές Πελατών", below the lines while there are customer rows.
    QWidget *PanCustomers;
    QTableView *CustomerGrid;
    QStandardItemModel *CustomerModel;

private:
    void RecalcAllLines();
    void RecalcRetail(TLine &line);
    void RecalcWholesale(TLine &line);
    void ShowLine(int row);
    void ShowCustomerRow(int row);
    void CellChanged(QStandardItem *item);
    void CustomerCellChanged(QStandardItem *item);
    void CurrentLineChanged(int row);
    double LinePriceOf(const QString &barcode) const;
    QString CurrentBarcode() const;
    void PrintChangedPrices();
    void BtnOkClick();

    TRecalcOptions m_options;
    QList<TLine> m_lines;
    QList<TCustomerPriceRow> m_customers;
    int m_rcId = 0;
    int m_rcPos = 0;
    bool m_showing = false;
    bool m_showingCustomer = false;
};

// Registers the price recalculation window.
void RegisterPriceRecalcForms(TFormRegistry &registry);
