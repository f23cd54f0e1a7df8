#pragma once

#include "ColumnNavigator.h"
#include "GenForm.h"

class TDataSet;

// The base of the code tables: a record form in the grid layout, opened
// browsing, whose master grid is edited in place; the record page and the
// search and list buttons are hidden. Moving through the grid skips the columns
// that may not be entered (TColumnNavigator), Enter in the grid acts as Tab, and
// OK or Escape close the window once the changes are saved. A master that is a
// memory table is filled again by CancelMemData whenever it opens or changes
// are cancelled.
class T_AForm : public T_GenForm
{
    Q_OBJECT
public:
    explicit T_AForm(QWidget *parent = nullptr);
    ~T_AForm() override;

    // The record form's Escape, then the window closes in browse state.
    void DoEscape() override;
    // The record form's OK, then the window closes in browse state.
    void AFormOKClick();
    // Enter in an editable data grid is sent on as Tab (KeyboardMap on).
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    // Insert takes the open cell and drops an empty new row before the save and the new row; a
    // refused save keeps the cursor in the grid.
    bool FormKeyDown(QKeyEvent *event) override;
    // Deletes the grid's current row only: an empty new row goes without a question, any
    // other after "Να διαγραφεί η εγγραφή ;"; the deletion is saved with the other changes.
    void GoDelete() override;

    // Fills a memory master again; empty here.
    virtual void CancelMemData(TDataSet &dataSet);
    // After the cached updates of a memory master; true clears the modified mark.
    virtual bool ApplyMemData(TDataSet &dataSet);
    virtual void MasterAfterScroll(TDataSet &dataSet);
    virtual void MasterBeforeScroll(TDataSet &dataSet);
    // Back to browsing when a cancel left another state.
    virtual void MasterAfterCancel(TDataSet &dataSet);
    // May the grid's column be entered in row? Here: a visible column whose field is not read-only.
    virtual bool CanEnterColumn(int column, int row);

    void MasterGridEnterColumns();
    void MasterGridColExit(int column);
    void MasterGridColEnter(int column);

    TColumnNavigator &Navigator() { return m_navigator; }
    // The master is an in-memory table.
    bool HasMemoryMaster() const;
    // The width the window asks for its grid: 20 + the sum of (column width + 2),
    // at most the main window's free width.
    int GridClientWidth() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The grid's row settled before a save, close, insert or delete: the open cell taken
    // (false when its value was refused) and an empty new row dropped.
    bool SettleGridRow();
    void FormActionCancel(bool &result);
    void FormActionAfterCacheUpd(int mode);
    void DataTableNewRecord(TDataSet &dataSet);
    int MasterRow() const;

    TColumnNavigator m_navigator;
};
