#pragma once

#include <core/forms/BForm.h>
#include <framework/recordcycle/GenFormHost.h>

#include <QVariant>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class T_GenBase;
class T_FilterForm;
class TDBGrid;

// The dynamic property that plays the part of a control's Tag: the form's right
// id, and the mark (1) of pages and controls that operator group 2 does not see.
inline constexpr char TagProperty[] = "Tag";

// The window base of every record form: a master list (PanList with MasterGrid),
// a record page (PanRecord with PanData on the first page of MainPgCtrl) and a
// tool bar over one master dataset and its details, driven by the record cycle
// T_GenBase, which it creates at FormCreate. It turns buttons, menu commands and
// keys into cycle actions and shows the cycle's state, page and layout.
//
// A derived window sets the dataset of MasterSource(), its fields, controls and
// FormAction() handlers in its constructor, the layout with SetFormMode and the
// open mode with SetFormOpenMode, and puts its controls into PanData (or more
// pages of MainPgCtrl).
class T_GenForm : public T_BForm, public TGenFormHost
{
    Q_OBJECT
public:
    explicit T_GenForm(QWidget *parent = nullptr);
    ~T_GenForm() override;

    // TGenFormHost.
    TDataSource &MasterSource() override { return *m_masterSource; }
    TFormAction &FormAction() override { return *m_formAction; }
    QList<QObject *> Components() override;
    int OpenModeTag() const override;
    bool SaveWithoutQuestion() const override { return m_saveWithoutQuestion; }
    void SaveConfirmed() override;
    void ShowFormState(TFormState state) override;
    void ShowView(int page) override;
    bool FocusFirstControl() override;
    void SetDefaultFilter(QString &condition) override;
    void ApplyLayout(int layout) override;
    void RecordChanged(TRecordState mode) override;
    void PostAfterLookup(TField &field) override;
    void SetDeleteButtonDown(bool down) override;
    void FocusMasterGrid() override;
    bool RunFilterDialog(QString &condition) override;
    bool PickRecord(TDataSet &dataSet) override;
    void ShowModalDialog() override;

    // Escape: see the rule of the record windows (saves a changed record first).
    void DoEscape() override;
    bool FormKeyDown(QKeyEvent *event) override;

    // Every page of pages whose Tag is 1 is hidden for operator group 2 and shown for group 1.
    virtual void ApplyGroupPageVisibility(QTabWidget *pages);
    // Recursively, every control of container whose Tag is 1 is hidden for operator group 2.
    virtual void ApplyGroupControlVisibility(QWidget *container);
    // Sets the menu items RecNew, RecEdit, RecView, RecDel from the operator's rights; empty here.
    virtual void ApplyUserRights();
    virtual void CopyLookupValues(TField &field);
    // Whether the search offers a master field as a criterion: a field the
    // operator is not shown is never one (a search per guess would show it).
    virtual bool Searchable(const TField &field) const
    {
        Q_UNUSED(field);
        return true;
    }

    // The layout code (Tag of MenuFormMode): 0 record, 1 record starting on the
    // list, 2 list beside record, 3 list edited in the grid.
    int FormMode() const;
    void SetFormMode(int tag);
    // The open mode (Tag of MenuFormOpenMode): 0 new, 1 browse, 2 search, 3 browse without reset.
    void SetFormOpenMode(int tag);
    // The form's right id (the JOB_ID of USERRIGHT), kept in the property "Tag".
    int Tag() const;
    void SetTag(int tag);

    // The controller; null before FormCreate or when its creation failed.
    T_GenBase *Controller() const { return m_controller.get(); }

    // Public operations, each passed to the controller.
    bool IsModified();
    // For the change handlers of controls that are not data-aware.
    void SetModified(bool on);
    TFormState GetState() const;
    int GetLayout() const;
    int GetView() const;
    bool SaveRecord();
    // Action 3 keeping the page.
    bool SetBrowseState();
    // Opens the window modally on the records that match condition ("IT.IT_ID = 5"),
    // a new record when none does.
    void ShowRecordModal(const QString &condition);
    bool ModalOpened() const { return m_modalOpened; }
    // How many times the user refused to let the window close (Ακύρωση to the question its close
    // asked): a step that asked to close learns from it that the user wants to stay.
    int CloseRefusals() const { return m_closeRefusals; }
    bool SetEventsDisabled(bool on);
    bool GetEventsDisabled() const;
    void SetControlsDisabled(bool on);
    void SetSaveWithoutQuestion(bool on) { m_saveWithoutQuestion = on; }
    void SetLookupRestoreValue(const QVariant &value);
    void SetSilentLookup(bool on);
    void ResolveLookup(TField &field);

    // Handlers of the tool buttons, menu items and grid.
    void GoInsert();
    virtual void GoDelete();
    void GoSearch();
    void GoList();
    void GoCancel();
    void GoPrev();
    void GoNext();
    // The OK button: saves (or, on the record layout's list, opens the record);
    // false when the save was refused.
    bool BtnOKClick();
    void ToolEditClick();
    void ToolButtonJobsClick();
    void ToolShortcutClick();
    void MasterGridDblClick();
    void MasterGridEnter();
    void PanRecordEnter();
    // A click on the title of column: sorts a Firebird master by that field.
    void MasterGridTitleBtnClick(int column);
    virtual void MenuNewDetailClick();
    virtual void MenuDeleteDetailClick();
    virtual void MasterGridCellClick();

    // The hidden "Εργασίες" menu for the main window to merge (group index 20).
    QMenu *RecJobs;
    QAction *RecNew;
    QAction *RecEdit;
    QAction *RecDel;
    QAction *RecView;
    QAction *MenuSplit4;
    QAction *MenuFormMode;
    QAction *MenuFormOpenMode;
    QToolButton *ToolNew;
    QToolButton *ToolEdit;
    QToolButton *ToolFind;
    QToolButton *ToolDelete;
    QToolButton *ToolCut;
    QToolButton *ToolCopy;
    QToolButton *ToolPaste;
    QToolButton *ToolList;
    QToolButton *ToolLineDel;
    QFrame *ToolSeparator;
    QToolButton *ToolPrintButton;
    QToolButton *ToolXlsButton;
    QWidget *PanTool2;
    QToolButton *BtnPrev;
    QToolButton *BtnNext;
    QSplitter *Splitter1;
    QWidget *PanList;
    TDBGrid *MasterGrid;
    QWidget *PanRecord;
    QTabWidget *MainPgCtrl;
    QWidget *TabData;
    QWidget *PanData;
    QLabel *StateLbl;
    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButtonJobs;
    QMenu *PopupMenuJobs;
    // Pop-up menu of detail grids.
    QMenu *PopupMenu;
    QAction *NewDetail;
    QAction *MenuDeleteDetail;
    // Pop-up menu of the master grid.
    QMenu *MasterGridMenu;
    QAction *MenuDelete;
    QAction *MenuInsert;
    QToolButton *ToolShortcut;

protected:
    // The window's own name, which the caption shows before the record's (a window whose
    // name follows its kind sets it once it knows its kind).
    void SetDesignCaption(const QString &caption);
    // Runs once before the first show: creates the controller (closing the window when that fails).
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void customEvent(QEvent *event) override;

    // The control focused at the first show instead of the first one in tab order.
    void SetInitialControl(QWidget *control) { m_initialControl = control; }
    // Focuses the visible tab stop (or, inside panels and group boxes, their first
    // one) with the lowest tab order in container; true when one was found.
    bool FocusLowestTabControl(QWidget *container);

private:
    void BuildTools();
    void BuildPages();
    void ConnectHandlers();
    bool Allowed(const QAction *item) const;
    bool RecordPageShown() const;
    bool ListPageShown() const;
    void SetCaptionText(bool withRecord);
    void SetRowSelect(bool on);
    int ColumnsWidth() const;
    bool HandleListPageKey(QKeyEvent *event, QWidget *focused);
    // The cell being typed in the focused grid is taken, as a post takes it, so that a command
    // that leaves the record finds it among the changes; false when the cell refuses it (the
    // cursor stays there and the command goes no further).
    bool TakeTypedCell();
    void FocusFirstInTabOrder();
    // The list shown: the focus goes to its grid, the cursor keeping its column.
    void FocusListGrid();
    int FirstShownColumn() const;

    TDataSource *m_masterSource;
    TFormAction *m_formAction;
    std::unique_ptr<T_GenBase> m_controller;
    T_FilterForm *m_filterForm = nullptr;
    QWidget *m_initialControl = nullptr;
    TField *m_lookedUpField = nullptr;
    QString m_designCaption;
    int m_designWidth = 0;
    bool m_modalOpened = false;
    bool m_saveWithoutQuestion = false;
    bool m_modalDone = false;
    int m_closeRefusals = 0;
};
