#pragma once

#include "MassListForm.h"

#include <items/masstools/MassPriceChange.h>

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// One formula tab of the mass sale-price change: an option per formula, each with
// its own fields, and the source of the two price options.
struct TPriceFormulaTab
{
    QWidget *Page = nullptr;
    QButtonGroup *Options = nullptr;       // ids are TPriceFormulaKind values
    QList<QLineEdit *> Multipliers;        // a, per option id (null where unused)
    QList<QLineEdit *> Addends;            // b, per option id
    QLineEdit *Value = nullptr;            // "Αξία"
    QWidget *SourceGroup = nullptr;
    QRadioButton *SourceCurrent = nullptr;
    QRadioButton *SourceBase = nullptr;
    QRadioButton *SourcePriceList = nullptr;
    QComboBox *PriceList = nullptr;
    QCheckBox *SavePercentage = nullptr;   // retail tab only
    bool Wholesale = false;

    TPriceFormula Formula() const;
    // Enabling rules of the source group, the price list and the percentage box.
    void UpdateEnabling();
};

// "Μαζική αλλαγή τιμών πώλησης": recomputes the retail and/or wholesale price of
// the listed price rows by one formula each, stamps new price versions on the
// rows that change and offers shelf labels after a retail change. The whole run
// is one transaction: a failure rolls it back and the window stays with its list.
class TChangePriceForm final : public TMassListForm
{
    Q_OBJECT
public:
    explicit TChangePriceForm(QWidget *parent = nullptr);
    ~TChangePriceForm() override;

    // OK: the checks, the run, the labels, and the window closes.
    void BtnOKClick();
    // The change the tabs describe.
    TMassPriceChange Change() const;
    // A formula on either tab reads purchase prices: the list is read with them.
    bool CostFormula() const;

    QCheckBox *RetailBox;
    QCheckBox *WholesaleBox;
    QTabWidget *Tabs;
    TPriceFormulaTab RetailTab;
    TPriceFormulaTab WholesaleTab;

protected:
    QString ListSql() const override;
    void SetListParams() override;

private:
    TPriceFormulaTab NewTab(bool wholesale);
    void PrintChangedPriceLabels(const QList<QVariantMap> &rows);
};
