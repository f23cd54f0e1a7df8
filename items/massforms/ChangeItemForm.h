#pragma once

#include "MassListForm.h"

#include <items/masstools/MassItemChange.h>

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// "Μαζική αλλαγή στοιχείων αποθήκης": sets the checked attributes (VAT, department,
// features, GL group, markups, branch mark, item type) on the listed price rows
// and their items and creates price-list rows for the listed barcodes, in one
// transaction that commits and closes the window, or rolls back and keeps it.
class TChangeItemForm final : public TMassListForm
{
    Q_OBJECT
public:
    explicit TChangeItemForm(QWidget *parent = nullptr);
    ~TChangeItemForm() override;

    void BtnOKClick();
    // The changes the boxes and tabs describe.
    TMassItemChanges Changes() const;

    // The change boxes in their order, each showing the tab of the same index.
    QCheckBox *VatBox;
    QCheckBox *DepartmentBox;
    QList<QCheckBox *> FeatureBoxes;
    QCheckBox *GlGroupBox;
    QCheckBox *MarkupBox;
    QCheckBox *PriceListBox;
    QCheckBox *BranchBox;
    QCheckBox *ItemTypeBox;
    QTabWidget *Tabs;
    TChoicePair NewVat;
    TChoicePair NewDepartment;
    QList<TChoicePair> NewFeatures;
    TChoicePair NewGlGroup;
    QLabel *GlPurchaseCode;
    QLabel *GlSalesCode;
    QCheckBox *RetailMarkupBox;
    QCheckBox *WholesaleMarkupBox;
    QLineEdit *RetailMarkup;
    QLineEdit *WholesaleMarkup;
    TChoicePair NewPriceList;
    QCheckBox *InformBranches;
    TChoicePair NewItemType;

protected:
    QString ListSql() const override;
};
