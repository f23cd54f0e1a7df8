/*
 * Turns button clicks, grid events and keystrokes into actions on the form's record cycle,
 * m_controller. Handlers that start a new action or move to another record first call
 * TakeTypedCell, so a grid cell still being typed in is taken before the cursor leaves it.
 * FormKeyDown offers each key to the base form first and then maps what is left to the same Go
 * handlers. Saving can start from BtnOKClick, from the Insert key or from DoEscape, and each of
 * them treats a refused save differently.
 */
#include "GenForm.h"

#include "ListForm.h"
#include "ProjClss.h"
#include "ShortCutForm.h"
#include "ShortcutParam.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/DataControl.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

bool isPlainMemo(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

} // namespace

void T_GenForm::GoInsert()
{
    // A cell that refuses its text stops the action here. The grid-only layout inserts on the list
    // page, the other layouts on the record page.
    if (m_controller && TakeTypedCell())
        m_controller->RunAction(T_GenBase::acNew, GetLayout() == fmGrid ? T_GenBase::pgList : T_GenBase::pgRecord);
}

void T_GenForm::GoDelete()
{
    // The list page is opened only after a delete that reports success, so a refused one leaves
    // the user on the same page.
    if (m_controller && m_controller->RunAction(T_GenBase::acDelete, T_GenBase::pgKeep))
        m_controller->RunAction(T_GenBase::acPage, T_GenBase::pgList);
    // Runs whether or not the record went away, so the button does not stay down after a refused
    // delete.
    ToolDelete->setChecked(false);
}

void T_GenForm::GoSearch()
{
    if (m_controller && TakeTypedCell())
        m_controller->RunAction(T_GenBase::acSearch, T_GenBase::pgKeep);
}

void T_GenForm::GoList()
{
    if (m_controller && TakeTypedCell())
        m_controller->RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
}

void T_GenForm::GoCancel()
{
    // Cancel does not call TakeTypedCell, so a value the cell refuses cannot block it.
    if (m_controller)
        m_controller->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);
}

void T_GenForm::GoPrev()
{
    if (m_controller && TakeTypedCell())
        m_controller->GoPrior();
}

void T_GenForm::GoNext()
{
    if (m_controller && TakeTypedCell())
        m_controller->GoNext();
}

bool T_GenForm::BtnOKClick()
{
    if (!m_controller)
        return false;
    T_GenBase &cycle = *m_controller;
    // ApplyFlag is up only while the action below runs. The catch clears it before rethrowing,
    // since a flag left up would also colour the next action.
    cycle.ApplyFlag = true;
    bool done = true;
    try {
        // On the list page of the record layout OK opens the current record instead of saving. The
        // cast relies on each state having the same number as its action. An empty list has
        // nothing to open and still returns true.
        if (GetLayout() == fmRec && GetView() == T_GenBase::pgList) {
            if (!cycle.MasterDataSet().IsEmpty())
                done = cycle.RunAction(T_GenBase::TAction(cycle.State()), T_GenBase::pgRecord);
        } else {
            done = cycle.RunAction(T_GenBase::acSave, T_GenBase::pgKeep);
        }
    } catch (...) {
        cycle.ApplyFlag = false;
        throw;
    }
    cycle.ApplyFlag = false;
    return done;
}

void T_GenForm::ToolEditClick()
{
    if (!m_controller)
        return;
    m_controller->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    // The page change need not lead to the edit state, so the button is released unless the cycle
    // really is editing.
    if (GetState() != T_GenBase::fsEdit)
        ToolEdit->setChecked(false);
}

void T_GenForm::ToolButtonJobsClick()
{
    PopupMenuJobs->popup(ToolButtonJobs->mapToGlobal(QPoint(0, ToolButtonJobs->height())));
}

void T_GenForm::MasterGridDblClick()
{
    // Runs the action that matches the current state, this time with the record page as target.
    // FormKeyDown uses the same path for Enter on the grid.
    if (m_controller && !m_controller->MasterDataSet().IsEmpty())
        m_controller->RunAction(T_GenBase::TAction(GetState()), T_GenBase::pgRecord);
}

void T_GenForm::MasterGridEnter()
{
    // ShowView focuses the grid when it shows the list, so without this test entering the grid
    // could start the page change again.
    if (!m_controller || GetView() == T_GenBase::pgList)
        return;
    m_controller->RunAction(GetLayout() == fmRec ? T_GenBase::acPage : T_GenBase::acBrowse, T_GenBase::pgList);
}

void T_GenForm::PanRecordEnter()
{
    if (m_controller && GetView() != T_GenBase::pgRecord)
        m_controller->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
}

void T_GenForm::MasterGridTitleBtnClick(int column)
{
    SortByTitle(*MasterGrid, column);
}

void T_GenForm::MenuNewDetailClick() {}

void T_GenForm::MenuDeleteDetailClick() {}

void T_GenForm::MasterGridCellClick() {}

void T_GenForm::ToolShortcutClick()
{
    if (!ShortcutAdder()) {
        ShowMessageKind(tr("Οι συντομεύσεις δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"), QString(), MessageIcon::Information);
        return;
    }
    TShortCutForm dialog(this);
    dialog.SetFormListEnabled(true);
    dialog.SetImageList(ShortcutList());
    // metaObject() gives the class of the actual derived form, so each form class is looked up
    // under its own name. An id that is not positive is not preset in the dialog but is still
    // passed to the adder.
    const int classId = GetFormClassId(QLatin1String(metaObject()->className()));
    if (classId > 0)
        dialog.SetFormId(classId);
    const TDataSet *master = m_masterSource->DataSet();
    // The parameter is built from the master data set, so it stays empty unless that set is open.
    const QString param = master && master->Active() ? ShortcutParamText(*master, GetFormClassImageIndex(classId))
                                                     : QString();
    dialog.SetShortcutName(windowTitle());
    if (dialog.exec() != mrOk)
        return;
    ShortcutAdder()({dialog.ShortcutName(), classId, dialog.ImageIndex(), param});
}

void T_GenForm::DoEscape()
{
    QWidget *focused = QApplication::focusWidget();
    const bool onGrid = focused && (focused == MasterGrid || MasterGrid->isAncestorOf(focused));
    const TFormState state = GetState();
    const bool changed = m_controller && (state == T_GenBase::fsInsert || state == T_GenBase::fsEdit) && IsModified();
    // On the list grid Escape saves pending changes, or closes the window when there are none.
    if (onGrid) {
        if (changed)
            SaveRecord();
        else
            CloseWindow();
        return;
    }
    // In a memo or a data grid Escape only steps to the next control. Saving or closing waits for
    // another press made outside such a control.
    if (const TDataControl *control = FindDataControl(focused)) {
        if (control->DataControlKind() == TDataControl::DbMemo || control->DataControlKind() == TDataControl::DbGrid) {
            FocusNextControl(focused);
            return;
        }
    }
    if (changed) {
        // A save that returns false is followed by a cancel. The window stays open either way and
        // closes on a later Escape, once nothing is modified.
        if (!SaveRecord())
            m_controller->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);
        return;
    }
    CloseWindow();
}

bool T_GenForm::HandleListPageKey(QKeyEvent *event, QWidget *focused)
{
    // Left and Right turn row selection off so that the cursor can go from cell to cell. The
    // vertical keys turn it on again, except in the grid-only layout.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        SetRowSelect(false);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (GetLayout() != fmGrid)
            SetRowSelect(true);
        break;
    default:
        break;
    }
    if (focused != MasterGrid && !MasterGrid->isAncestorOf(focused) && MasterGrid->isVisible())
        MasterGrid->setFocus();
    return false;
}

bool T_GenForm::FormKeyDown(QKeyEvent *event)
{
    if (T_BForm::FormKeyDown(event))
        return true;
    if (!m_controller)
        return false;
    QWidget *focused = QApplication::focusWidget();
    const bool onMasterGrid = focused && (focused == MasterGrid || MasterGrid->isAncestorOf(focused));
    // Keys on the number pad carry KeypadModifier. Without masking it out, the exact comparisons
    // below would fail for Insert on the number pad.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const TDataControl *control = FindDataControl(focused);
    const bool memo = isPlainMemo(focused) || (control && control->DataControlKind() == TDataControl::DbMemo);

    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const bool forward = event->key() == Qt::Key_PageDown;
        if (ctrl) {
            const int count = MainPgCtrl->count();
            // Wraps round in both directions: with 4 tabs, forward from 3 gives (3 + 1) % 4 = 0
            // and back from 0 gives (0 + 3) % 4 = 3. Adding count - 1 keeps the left side of %
            // from going negative.
            if (count > 1)
                MainPgCtrl->setCurrentIndex((MainPgCtrl->currentIndex() + (forward ? 1 : count - 1)) % count);
            return true;
        }
        const bool inGrid = qobject_cast<QAbstractItemView *>(focused) || (control && control->DataControlKind() == TDataControl::DbGrid);
        // Paging moves between records only while browsing. With Shift, in a grid or in a plain
        // text editor the key is left to the control.
        if (GetState() == T_GenBase::fsBrowse && !shift && !inGrid && !isPlainMemo(focused)) {
            if (forward)
                GoNext();
            else
                GoPrev();
            return true;
        }
        break;
    }
    case Qt::Key_F3:
        // F3 and F5 are consumed even when the search or the list does not run.
        if (Allowed(RecView) && !m_modalOpened)
            GoSearch();
        return true;
    case Qt::Key_F5:
        if (!m_modalOpened)
            GoList();
        return true;
    case Qt::Key_F10:
        ToolButtonJobsClick();
        return true;
    case Qt::Key_P:
        if (modifiers == Qt::ControlModifier) {
            ToolPrintButton->click();
            return true;
        }
        break;
    case Qt::Key_Delete:
        // Ctrl+Delete works from any control. Plain Delete removes a record only when the focus is
        // on the master grid, and not in the grid-only layout.
        if (ctrl || (onMasterGrid && GetLayout() != fmGrid)) {
            GoDelete();
            return true;
        }
        break;
    case Qt::Key_Insert:
        if (modifiers == Qt::NoModifier && !memo) {
            // A cell still being typed is taken first, as leaving the grid for OK takes it; a
            // value the cell refuses keeps the cursor there and nothing is saved.
            if (!TakeTypedCell())
                return true;
            m_controller->RunAction(T_GenBase::acSave, T_GenBase::pgKeep);
            // A refused save keeps the focus where the user was typing, so the next keys go on
            // there and never into the window's first field.
            if (GetState() == T_GenBase::fsBrowse) {
                FocusFirstInTabOrder();
                GoInsert();
            }
            return true;
        }
        break;
    default:
        break;
    }
    // onMasterGrid was read before this call, so an Enter that only brings the focus to the grid
    // does not open a record as well. The result is ignored because the key still has to reach the
    // Enter test.
    if (GetView() == T_GenBase::pgList)
        HandleListPageKey(event, focused);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && GetLayout() != fmGrid && onMasterGrid) {
        MasterGridDblClick();
        return true;
    }
    return false;
}

bool T_GenForm::TakeTypedCell()
{
    // The focus may be on a widget inside the grid, so the data control that owns it is looked up
    // first. Without a grid there is nothing to take and the result is true.
    QWidget *controlWidget = nullptr;
    FindDataControl(QApplication::focusWidget(), &controlWidget);
    auto *grid = qobject_cast<TDBGrid *>(controlWidget);
    return !grid || grid->TakeEdit();
}

void T_GenForm::FocusFirstInTabOrder()
{
    // The focus chain is a ring through the whole window, so the loop ends on coming back to the
    // form, and isAncestorOf skips widgets outside it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
