#pragma once

#include "ReportColumns.h"
#include "ReportFormBase.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class TDDualListDialog;
class TdxMemData;
class TLookupDataSet;
class T_PrinterDialog;

// The base of the configurable report windows. A report window gives its
// parameter row, its select text with the markers "/*FLT1*/", "/*GRP1*/" and
// "/*ORD1*/" and the directives "FIELD:", "GROUP:", "ORDER:", "CHARTSERIES:",
// its persistent fields and the overrides of the four steps. The user chooses
// columns, groups, order, aggregates and chart series; a run rewrites the query
// from those choices, opens it and hands it to the print dialog. The choices are
// saved as named layouts per report type.
class T_PrintForm : public TReportFormBase
{
    Q_OBJECT
    // The layout a shortcut opens the window with.
    Q_PROPERTY(int ReportLayoutId READ StartLayoutId WRITE SetStartLayoutId)
public:
    explicit T_PrintForm(QWidget *parent = nullptr);
    ~T_PrintForm() override;

    // Points the report source at data and rebuilds the column table from its
    // fields and directives (the user's choices are lost).
    void SetReportDataSet(TDataSet *data);

    // The run of the OK button.
    void BtnOKClick();

    int StartLayoutId() const { return m_startLayoutId; }
    void SetStartLayoutId(int id) { m_startLayoutId = id; }
    // The RP_ID of the layout loaded last; 0 when none.
    int LayoutId = 0;
    // The field row of the criteria window remembered between openings.
    int FilterRow = -1;

    // The column table, and the rows as the window's own fields give them (what a
    // decoded layout is matched against).
    TReportColumns Columns;
    const TReportColumns &FieldColumns() const { return m_fieldColumns; }

    // Tools of the tool bar.
    void ToolColumnClick();
    void ToolColPropertiesClick();
    void ToolGroupClick();
    void ToolGrpPropertiesClick();
    void ToolOrderClick();
    void ToolOrderPropertiesClick();
    void ToolChartClick();
    void ToolChartPropertiesClick();
    void ToolFilterClick();
    void ToolLoadClick();
    void ToolSaveClick();
    void MenuItemImportClick();
    void MenuItemExportClick();
    void ToolShortcutClick();

    // The criteria text of the criteria window; empty without criteria.
    QString SaveCriteria() const;
    // Puts a criteria text back into the criteria window and FilterCondition.
    void RestoreCriteria(const QString &criteria);
    // Replaces what follows the first ":" of the caption with " : " and name.
    void SetLayoutCaption(const QString &name);
    // Decodes a layout text (criteria after "$$" restored) into the column table;
    // a failure shows its warning and changes nothing. False when it did not load.
    bool LoadLayoutText(const QString &text);
    // The layout text with "$$" and the criteria when there are any.
    QString LayoutText() const;

    // The file dialogs of import and export; an empty name: cancelled. Tests replace them.
    std::function<QString(QWidget *parent)> ChooseOpenFile;
    std::function<QString(QWidget *parent)> ChooseSaveFile;
    // Runs a dual-list tool; Execute() unless a test replaces it.
    std::function<bool(TDDualListDialog &dialog)> RunDualList;

    QString BaseCaption;
    // The generated data set of the last run.
    TFIBDataSet *RepFDS;
    T_PrinterDialog *PrinterDialog;
    TLookupDataSet *AgreegateLDS;
    TLookupDataSet *SortModeLDS;
    TLookupDataSet *ChartStyleLDS;
    TLookupDataSet *YesNoLDS;
    // The tool row: caption buttons, cut short with "…" when the window is narrow.
    QWidget *ToolBar1;
    QToolButton *ToolColumn;
    QToolButton *ToolColProperties;
    QToolButton *ToolGroup;
    QToolButton *ToolGrpProperties;
    QToolButton *ToolOrder;
    QToolButton *ToolOrderProperties;
    QToolButton *ToolChart;
    QToolButton *ToolChartProperties;
    QToolButton *ToolFilter;
    QToolButton *ToolLoad;
    QToolButton *ToolSave;
    QToolButton *ToolFile;
    QToolButton *ToolShortcut;
    QMenu *PopupMenu;
    QAction *MenuItemImport;
    QAction *MenuItemExport;

protected:
    void FormCreate() override;
    void FormShow() override;

    virtual void SetPrmValues() {}
    virtual void BeforeBuildReport() {}
    virtual void PrepareReportData() {}
    virtual void AfterReport() {}

private:
    // Rewrites the query into RepFDS and makes it the report source.
    void BuildReport();
    void OpenAndPrint();
    // The column table onto the generated fields; group levels and chart series into the print dialog.
    void ApplyColumnTable();
    void ShowDualListTool(int tool);
    void ShowPropertyTool(int tool);
    void LoadFilterFieldList();

    TReportColumns m_fieldColumns;
    int m_startLayoutId = 0;
};
