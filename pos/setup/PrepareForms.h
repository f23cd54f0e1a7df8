#pragma once

#include <items/forms/DetailGridForm.h>

#include <framework/recordforms/DPForm.h>

class QComboBox;
class TFIBDataSet;

// "Τμήματα Προετοιμασίας": the preparation departments (ITEMFEATURE table 14)
// with the printer and print form their orders print on, kept as the first two
// little-endian integers of IF_DATA (later bytes kept as they are).
class TPrepareDepartmentForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPrepareDepartmentForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;

    TFIBDataSet *DepartmentFDS;
    QComboBox *CbPrinter;
    QComboBox *CbForm;

protected:
    void FormCreate() override;

private:
    void Changed();
};

// "Τμήμα Προετοιμασίας / Κατηγορία": the preparation department of each item
// category of table 1 whose code is a positive integer, kept as the first
// integer of the category's IF_DATA. Categories are neither added nor deleted here.
class TPrepareGroupForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPrepareGroupForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;

    TFIBDataSet *GroupFDS;
    QComboBox *CbDepartment;

protected:
    void FormCreate() override;
};

// "Προσθήκες / Παραλλαγές": the add-on categories (ITEMFEATURE table 13, codes of
// digits only) and the add-ons of the current one (table 30000 + its code).
class TWaiterAddOnsForm final : public TDetailGridForm
{
    Q_OBJECT
public:
    explicit TWaiterAddOnsForm(QWidget *parent = nullptr);

protected:
    void DefaultValues(TDataSet &dataSet) override;
};
