#pragma once

#include <framework/recordforms/DPForm.h>

#include <functional>

class QCheckBox;
class QFormLayout;
class QTabWidget;
class TDBEdit;
class TFDBGrid;
class TFIBDataSet;

// "Παράμετροι Excel": the Excel layouts of the document line import (DOCEXCEL):
// which sheet, rows and columns hold what, and how unknown items are created,
// with the layout's VAT translation (VATDEREF) on the page "Αντιστοίχιση ΦΠΑ".
class TExcelParamForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TExcelParamForm(QWidget *parent = nullptr);
    ~TExcelParamForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // The item-creation controls and the VAT page follow the item box.
    void ApplyItemImportVisibility();
    // "...": picks the workbook and remembers its folder in LAST_PATH.
    void FileButtonClick();

    // The file dialog (tests set their own); empty when cancelled.
    std::function<QString(const QString &folder)> ChooseFile;

    TFIBDataSet *ExcelFDS;
    TFIBDataSet *VatFDS;
    TFIBDataSet *GlGroupFDS;
    QCheckBox *PreviewBox;
    QCheckBox *ItemImportBox;
    QTabWidget *Pages;
    QWidget *VatTab;
    TFDBGrid *VatGrid;

protected:
    void FormCreate() override;

private:
    void BoxClicked();

    QFormLayout *m_columns;
    QFormLayout *m_items;
    QList<QWidget *> m_itemFields;
};
