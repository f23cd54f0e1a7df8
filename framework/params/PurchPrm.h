#pragma once

#include "PurchaseParams.h"
#include "SalesParams.h"

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "Παράμετροι Αγορών": the suggested purchase series and supplier and how a
// purchase recalculates the retail and wholesale sales prices.
class TPurchasePrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TPurchasePrmForm(QWidget *parent = nullptr);
    ~TPurchasePrmForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Enables the boxes that depend on the two recalculation boxes and rewrites
    // both formula texts.
    void ShowRecalcFormula();

    QComboBox *CbSeriesCode;
    QComboBox *CbSeriesName;
    QLineEdit *EdSupplier;
    QCheckBox *ChkShowFinancial;
    QCheckBox *ChkRetail;
    QCheckBox *ChkRetailMarkup;
    QCheckBox *ChkRetailTotalDisc;
    QCheckBox *ChkRetailLineDisc;
    QCheckBox *ChkPrintLabel;
    QCheckBox *ChkCustPrices;
    QLabel *LblRetailFormula;
    QCheckBox *ChkWholesale;
    QCheckBox *ChkWholesaleMarkup;
    QCheckBox *ChkWholesaleTotalDisc;
    QCheckBox *ChkWholesaleLineDisc;
    QLabel *LblWholesaleFormula;

private:
    void BoxClicked();
    TRecalcMode RetailMode() const;
    TRecalcMode WholesaleMode() const;

    QList<TDocSeriesChoice> m_series;
    int m_loadedSeries = -1;
};
