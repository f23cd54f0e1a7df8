#include "AForm.h"

#include "FormSteps.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/FormKeys.h>
#include <core/forms/FormOptions.h>
#include <core/forms/ModlFrm.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

T_AForm::T_AForm(QWidget *parent)
    : T_GenForm(parent)
{
    SetFormMode(3);
    SetFormOpenMode(1);
    MasterGrid->SetReadOnly(false);
    // Edited in place: Down on the last row, Tab from the last row's last cell and a key
    // typed into an empty table start a new row; Enter walks the row's cells and stays on
    // its last one. The rows are saved with OK.
    MasterGrid->AppendRows = true;
    MasterGrid->SetRowSelect(false);
    MasterGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    PanRecord->hide();
    MainPgCtrl->hide();
    ToolFind->hide();
    ToolList->hide();

    TFormAction &action = FormAction();
    action.OnCancel = [this](bool &result) { FormActionCancel(result); };
    action.AfterCacheUpd = [this](int mode) { FormActionAfterCacheUpd(mode); };
    action.OnDefaultValues = [this](TDataSet &dataSet) { DataTableNewRecord(dataSet); };

    disconnect(BtnOK, &QPushButton::clicked, this, &T_GenForm::BtnOKClick);
    connect(BtnOK, &QPushButton::clicked, this, &T_AForm::AFormOKClick);
    connect(MasterGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (!current.isValid())
                    return;
                if (previous.isValid() && current.column() == previous.column()) {
                    m_navigator.RowEntered(MasterRow());
                    return;
                }
                if (previous.isValid())
                    MasterGridColExit(previous.column());
                MasterGridColEnter(current.column());
            });

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *widget) {
            return widget && (widget == MasterGrid || MasterGrid->isAncestorOf(widget));
        };
        if (inGrid(now) && !inGrid(old))
            MasterGridEnterColumns();
    });

    m_navigator.CanEnter = [this](int column) { return CanEnterColumn(column, MasterRow()); };
    m_navigator.ColumnCount = [this] { return MasterGrid->model()->columnCount(); };
    m_navigator.MoveTo = [this](int column) {
        const QModelIndex current = MasterGrid->currentIndex();
        MasterGrid->setCurrentIndex(MasterGrid->model()->index(std::max(current.row(), 0), column));
    };
    // A look-up column entered while the user works in the grid opens its list at once, in
    // the cursor's row: a key typed next lands in the list, never in a cell the list's
    // opening would have moved to later.
    m_navigator.Entered = [this](int column) {
        const TField *field = MasterGrid->Model().FieldAt(column);
        if (KeyboardMap && field && field->LookupDataSet())
            MasterGrid->OpenLookupList();
    };
}

T_AForm::~T_AForm() = default;

bool T_AForm::HasMemoryMaster() const
{
    return qobject_cast<TdxMemData *>(const_cast<T_AForm *>(this)->MasterSource().DataSet()) != nullptr;
}

int T_AForm::MasterRow() const
{
    const TDataSet *master = const_cast<T_AForm *>(this)->MasterSource().DataSet();
    return master && master->Active() ? master->RecNo() : 0;
}

void T_AForm::FormCreate()
{
    if (TDataSet *master = MasterSource().DataSet()) {
        master->BeforeScroll = [this](TDataSet &dataSet) { MasterBeforeScroll(dataSet); };
        master->AfterScroll = [this](TDataSet &dataSet) { MasterAfterScroll(dataSet); };
        master->AfterCancel = [this](TDataSet &dataSet) { MasterAfterCancel(dataSet); };
    }
    T_GenForm::FormCreate();
    if (HasMemoryMaster()) {
        TDataSet *master = MasterSource().DataSet();
        master->AfterOpen = [this](TDataSet &dataSet) { CancelMemData(dataSet); };
        if (master->Active())
            CancelMemData(*master);
        else
            master->Open();
    }
}

int T_AForm::GridClientWidth() const
{
    int width = 20;
    for (int column = 0; column < MasterGrid->model()->columnCount(); ++column) {
        if (!MasterGrid->isColumnHidden(column))
            width += MasterGrid->columnWidth(column) + 2;
    }
    if (const QWidget *main = ApplicationMainForm(); main && main != this)
        width = std::min(width, main->width() - 40);
    return width;
}

void T_AForm::FormShow()
{
    T_GenForm::FormShow();
    PanRecord->hide();
    const int frame = width() - PanMain->width();
    resize(GridClientWidth() + std::max(frame, 0), height());
}

void T_AForm::FormActionCancel(bool &result)
{
    Q_UNUSED(result);
    if (HasMemoryMaster())
        CancelMemData(*MasterSource().DataSet());
}

void T_AForm::FormActionAfterCacheUpd(int mode)
{
    Q_UNUSED(mode);
    if (HasMemoryMaster() && ApplyMemData(*MasterSource().DataSet()))
        SetModified(false);
}

void T_AForm::DataTableNewRecord(TDataSet &dataSet)
{
    try {
        if (TField *field = dataSet.FindField(QStringLiteral("COM_ID")))
            field->SetAsInteger(MainState().ComId);
        if (TField *field = dataSet.FindField(QStringLiteral("PC_NAME")))
            field->SetAsString(GetPCName());
    } catch (const std::exception &) {
        // A table whose defaults cannot take them keeps its own.
    }
}

void T_AForm::CancelMemData(TDataSet &dataSet)
{
    Q_UNUSED(dataSet);
}

bool T_AForm::ApplyMemData(TDataSet &dataSet)
{
    Q_UNUSED(dataSet);
    return true;
}

void T_AForm::MasterBeforeScroll(TDataSet &dataSet)
{
    const QModelIndex current = MasterGrid->currentIndex();
    m_navigator.BeforeScroll(dataSet.RecNo(), current.isValid() ? current.column() : 0);
}

void T_AForm::MasterAfterScroll(TDataSet &dataSet)
{
    m_navigator.AfterScroll(dataSet.RecNo());
}

void T_AForm::MasterAfterCancel(TDataSet &dataSet)
{
    Q_UNUSED(dataSet);
    if (Controller() && GetState() != T_GenBase::fsBrowse)
        Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgKeep);
}

bool T_AForm::CanEnterColumn(int column, int row)
{
    Q_UNUSED(row);
    if (MasterGrid->isColumnHidden(column))
        return false;
    const TField *field = MasterGrid->Model().FieldAt(column);
    return field && !field->ReadOnly();
}

void T_AForm::MasterGridEnterColumns()
{
    m_navigator.Reset();
}

void T_AForm::MasterGridColExit(int column)
{
    m_navigator.ColumnExit(column);
}

void T_AForm::MasterGridColEnter(int column)
{
    m_navigator.ColumnEnter(column, MasterRow());
}

bool T_AForm::SettleGridRow()
{
    if (!MasterGrid->TakeEdit())
        return false;
    MasterGrid->DropEmptyRow();
    return true;
}

void T_AForm::DoEscape()
{
    // Escape in a cell holding a typed value puts the cell back and goes no further.
    const QWidget *focused = QApplication::focusWidget();
    if (focused && focused != MasterGrid && MasterGrid->isAncestorOf(focused) && MasterGrid->CancelEdit())
        return;
    if (!SettleGridRow())
        return;
    CloseWhenBrowsing(this, [this] {
        T_GenForm::DoEscape();
        return true;
    });
}

void T_AForm::AFormOKClick()
{
    if (!SettleGridRow())
        return;
    CloseWhenBrowsing(this, [this] { return BtnOKClick(); });
}

bool T_AForm::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        // The record window's Insert: save, then a new row. A refused save keeps the cursor in
        // the grid, the window's only control, for the row to be completed.
        if (SettleGridRow() && Controller()) {
            Controller()->RunAction(T_GenBase::acSave, T_GenBase::pgKeep);
            if (GetState() == T_GenBase::fsBrowse)
                GoInsert();
            else
                MasterGrid->setFocus();
        }
        return true;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        GoDelete();
        return true;
    }
    return T_GenForm::FormKeyDown(event);
}

void T_AForm::GoDelete()
{
    ToolDelete->setChecked(false);
    TDataSet *master = MasterSource().DataSet();
    if (!master || !master->Active() || !Controller() || !Controller()->Rights.Delete) {
        T_GenForm::GoDelete();
        return;
    }
    if (!MasterGrid->TakeEdit() || master->IsEmpty())
        return;
    // Whatever goes, the cursor goes on from the first cell of the row that takes its place.
    if (MasterGrid->DropEmptyRow()) {
        FocusMasterGrid();
        return;
    }
    // Nothing else pending: the record cycle deletes the stored row as always.
    if (GetState() == T_GenBase::fsBrowse && master->State() == dsBrowse) {
        T_GenForm::GoDelete();
        FocusMasterGrid();
        return;
    }
    // Rows typed and not yet saved: only the current row goes, the others stay for the save.
    if (AskQuestion(tr("Να διαγραφεί η εγγραφή ;"), QString(), mrNo) != mrYes || !FormAction().DoBeforeDelete())
        return;
    try {
        if (master->State() == dsInsert) {
            master->Cancel();
        } else {
            if (master->State() == dsEdit)
                master->Cancel();
            // The row alone, kept for the save: not the record cycle's delete of the whole record.
            WithControlsDisabled(*this, [master] { master->Delete(); });
        }
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return;
    }
    FormAction().DoAfterDelete();
    // Marked changed (which puts a browsing window into edit) while a row is left to edit: an
    // edit of an emptied table would start a row nobody asked for.
    if (IsModified() && GetState() == T_GenBase::fsBrowse && !master->IsEmpty())
        SetModified(true);
    FocusMasterGrid();
}

bool T_AForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // Tab walks the grid's cells, look-up cells too: a look-up cell's list opened as the
    // cell was entered, and Tab leaves it (its item taken) for the next cell.
    if (event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (focused == MasterGrid || MasterGrid->isAncestorOf(focused))) {
        KeyResent = false;
        return false;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && KeyboardMap && !KeyResent) {
        QWidget *control = nullptr;
        const TDataControl *data = FindDataControl(focused, &control);
        if (data && data->DataControlKind() == TDataControl::DbGrid && !data->DataControlReadOnly()) {
            // The Tab goes to the grid after the cell's editor has seen the Enter: on the
            // row's last cell it would start a new row before the cell is taken. On an empty
            // table the Enter itself starts the first row, the cursor in its first cell, where
            // a Tab as well would walk on from it.
            const TDataSet *rows = control == MasterGrid ? MasterGrid->Model().DataSet() : nullptr;
            const bool startsRow = rows && rows->Active() && rows->IsEmpty() && rows->State() != dsInsert;
            if (control != MasterGrid || (!MasterGrid->AtLastWalkStop() && !startsRow)) {
                ResendKey(control, Qt::Key_Tab);
                // The Tab goes to the grid itself, not to the focused editor: the key filter
                // never sees it to clear the mark, and a mark left standing would make the
                // next Enter (from a cell's open list) pass as a re-sent key and walk nowhere.
                KeyResent = false;
            }
            return false;
        }
    }
    return T_GenForm::CMChildKey(event, focused);
}

void T_AForm::closeEvent(QCloseEvent *event)
{
    // An empty new row is dropped; a row the user typed into stays for the close question
    // to save (after a refused save it holds the user's correction).
    if (!MasterGrid->TakeEdit()) {
        event->ignore();
        return;
    }
    MasterGrid->DropEmptyRow();
    if (TDataSet *master = MasterSource().DataSet(); master && master->Active() && !master->Modified()
        && master->State() == dsEdit) {
        try {
            master->Cancel();
        } catch (const std::exception &) {
        }
    }
    T_GenForm::closeEvent(event);
}
