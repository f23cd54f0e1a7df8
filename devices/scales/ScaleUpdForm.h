#pragma once

#include "ScaleTypes.h"
#include "ScaleUpdate.h"

#include <core/forms/BForm.h>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDataSource;
class TDateEdit;
class TDBGrid;
class TFIBDataSet;
class TFormRegistry;

// The item set of the update window read row by row from its dataset.
class TScaleItemDataSet final : public TScaleItemSet
{
public:
    explicit TScaleItemDataSet(TDataSet &dataSet) : m_dataSet(dataSet) {}
    void First() override;
    bool Eof() const override;
    void Next() override;
    TScaleItem Current() const override;

private:
    TDataSet &m_dataSet;
};

// "Ενημέρωση Ζυγιστικών Μηχανών": chooses the items, shows those a scale cannot
// take struck out in red, and sends the rest to every chosen enabled scale.
class TScaleUpdForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TScaleUpdForm(QWidget *parent = nullptr);
    ~TScaleUpdForm() override;

    // "Προβολή": the item set by the criteria.
    void SelectItems();
    // OK: the update run over the chosen scales; the window closes after it.
    void BtnOKClick();
    // "Ζυγιστικές": the scales to update.
    void ChooseScales();

    QLineEdit *Barcode1;
    QLineEdit *Barcode2;
    QLineEdit *Memory1;
    QLineEdit *Memory2;
    QComboBox *Feature[4];
    QComboBox *ScaleCategory;
    QCheckBox *DateCheck;
    TDateEdit *Date1;
    QLineEdit *ScalesText;
    QCheckBox *FiveDigits;
    QPushButton *BtnShow;
    TDBGrid *ItemGrid;
    TFIBDataSet *CurrPriceFDS;
    TDataSource *CurrPriceSource;

    // The enabled scales in list order.
    std::vector<TScaleRow> Scales;
    QList<TScaleBarcodeRule> BarcodeRules;
    bool AllScales = true;
    bool Running = false;
    // Replaceable for tests: the run's questions and messages, the scale chooser.
    TScaleUpdateHost Host;
    std::function<bool(QString &chosen)> RunScaleChooser;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFeatureCombos();
    void readScales();
    void calcFields(TDataSet &dataSet);
    void openItem();
};

void RegisterScaleUpdForm(TFormRegistry &registry);
