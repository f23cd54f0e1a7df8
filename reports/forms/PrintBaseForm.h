#pragma once

#include "ReportFormBase.h"

#include <QStringList>

#include <memory>

class QPushButton;
class TDDualListDialog;
class TField;
class TOrderByPick;
class TPrinterDialog;

// The base of the simple report windows: the report window's own select text
// runs with the criteria, the parameter condition and the order the user picked,
// and goes with the group levels the window sets to the print dialog of the
// simple reports. A second run starts again from BaseSQL.
class T_PrintBaseForm : public TReportFormBase
{
    Q_OBJECT
public:
    explicit T_PrintBaseForm(QWidget *parent = nullptr);
    ~T_PrintBaseForm() override;

    void BtnOKClick();
    void SortButtonClick();
    void FilterButtonClick();
    void GroupByButtonClick();

    // Group level 1-4 of the print dialog; other levels are ignored.
    void SetGroupField(TField *field, int level);
    void SetGroupOptions(int level, bool newPage, const QString &totalCaption, bool noTotals);
    // Appends sort keys to the report source's select text: after an existing
    // ORDER BY with "," (a leading "ORDER BY" of text removed), else with a blank.
    void AddOrderBy(const QString &text);

    // The select text of ReportFDS as the window made it.
    QString BaseSQL;
    // The condition of the last run.
    QString Condition;
    // Up to four field names chosen in the group-by picker.
    QStringList GroupFields;

    QPushButton *SortButton;
    QPushButton *FilterButton;
    QPushButton *GroupByButton;
    std::unique_ptr<TOrderByPick> OrderByPick;
    TPrinterDialog *PrinterDialog;
    std::unique_ptr<TDDualListDialog> GroupByPicker;

protected:
    void FormCreate() override;

    // The base groups by the group-by picker's fields when its button is shown.
    virtual void SetPrmValues();
    virtual void AfterOpenReport() {}
    virtual void PrepareReportData() {}
    virtual void AfterReport() {}

private:
    void OpenAndPrint();
};

// The select text with sort keys appended as AddOrderBy appends them.
QString AppendOrderBy(const QString &sql, const QString &keys);
