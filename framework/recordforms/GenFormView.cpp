/*
 * Opens the form and keeps its panels, buttons, caption and focus in step with the record cycle.
 * FormShow hands the user's rights to the cycle, chooses a layout and first page from the form
 * mode, and then runs the opening action that OpenMode asks for. After that ApplyLayout,
 * ShowFormState, ShowView and RecordChanged each adjust the widgets for one kind of change:
 * layout, state, page or current record. They share m_designWidth and m_designCaption as the fixed
 * values from which widths and titles are worked out again each time.
 */
#include "GenForm.h"

#include "FieldCaptions.h"
#include "ListForm.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/FormAction.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Controls that the first-control search goes into instead of focusing them.
bool isContainer(const QWidget *widget)
{
    if (qobject_cast<const QGroupBox *>(widget))
        return true;
    // Comparing meta objects matches the exact class only. A QLabel derives from QFrame but is not
    // taken for a container.
    const QMetaObject *meta = widget->metaObject();
    return (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject) && widget->focusPolicy() == Qt::NoFocus;
}

bool isTabStop(const QWidget *widget)
{
    // Masking with TabFocus also accepts StrongFocus and WheelFocus, which include that bit.
    return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

void T_GenForm::FormShow()
{
    if (!m_controller)
        return;
    T_BForm::FormShow();
    LabelFieldsByCaptions(*this);
    // Allowed reads the visible and enabled flags of the actions, so the user's rights must be
    // applied before they are copied to the cycle below.
    ApplyUserRights();
    T_GenBase &cycle = *m_controller;
    cycle.Rights.Insert = Allowed(RecNew);
    cycle.Rights.Edit = Allowed(RecEdit);
    cycle.Rights.View = Allowed(RecView);
    cycle.Rights.Delete = Allowed(RecDel);

    SetWhiteTitles(*MasterGrid);
    // Measured before a layout is set, because ApplyLayout adds the list's width to it. A later
    // reading could already contain the list.
    m_designWidth = width();

    int layout = fmRec;
    T_GenBase::TPage firstPage = T_GenBase::pgKeep;
    // A modal form opens as mode 0 whatever its own mode is. A mode outside 0 to 3 keeps the
    // record layout and the current page.
    switch (m_modalOpened ? 0 : FormMode()) {
    case 0:
        firstPage = T_GenBase::pgRecord;
        break;
    case 1:
        firstPage = T_GenBase::pgList;
        break;
    case 2:
        layout = fmDual;
        firstPage = T_GenBase::pgList;
        break;
    case 3:
        layout = fmGrid;
        firstPage = T_GenBase::pgList;
        break;
    default:
        break;
    }
    cycle.SetLayout(layout);

    const int openMode = cycle.OpenMode;
    const bool listLayout = layout == fmDual || layout == fmGrid;
    if (openMode != 3)
        cycle.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
    // Layouts that show the list fill it before the insert or search below starts. Mode 1 is left
    // out because its own case browses with InitialOpenFlag set.
    if (listLayout && openMode != 1 && Allowed(RecView))
        cycle.RunAction(T_GenBase::acBrowse, firstPage);
    switch (openMode) {
    case 0:
        if (Allowed(RecNew))
            cycle.RunAction(T_GenBase::acNew, firstPage);
        break;
    case 1:
        if (Allowed(RecView)) {
            // The flag is meant for this one browse, so it is cleared after an exception too.
            cycle.InitialOpenFlag = listLayout;
            try {
                cycle.RunAction(T_GenBase::acBrowse, firstPage);
            } catch (...) {
                cycle.InitialOpenFlag = false;
                throw;
            }
            cycle.InitialOpenFlag = false;
        }
        break;
    case 2:
        if (Allowed(RecView))
            cycle.RunAction(T_GenBase::acSearch, firstPage);
        break;
    case 3:
        if (Allowed(RecView))
            cycle.RunAction(T_GenBase::acBrowse, firstPage);
        break;
    default:
        break;
    }
    // Catches an opening in which no action took the cycle out of the leave state, for example
    // mode 0 for a user who may view but not insert.
    if (cycle.State() == T_GenBase::fsLeave && Allowed(RecView))
        cycle.RunAction(T_GenBase::acBrowse, firstPage);
}

bool T_GenForm::Allowed(const QAction *item) const
{
    // Anything that hides or disables the action also withdraws the right it stands for.
    return item->isVisible() && item->isEnabled();
}

int T_GenForm::ColumnsWidth() const
{
    int sum = 0;
    const QHeaderView *header = MasterGrid->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            sum += header->sectionSize(i);
    return sum;
}

void T_GenForm::ApplyLayout(int layout)
{
    FormStorage.Active = layout != fmDual;
    QWidget *window = PlacementWindow();
    // PlacementWindow may be wider than the form. With a window of 820 and a form of 800, frame is
    // 20, and setWidth(500) resizes the window to 520 so that the form itself gets 500.
    const int frame = window->width() - width();
    auto setWidth = [&](int formWidth) { window->resize(formWidth + frame, window->height()); };
    if (layout == fmDual) {
        // With columns adding up to 300, w is 324. A design width of 600 then gives a form of 925,
        // split into 325 for the list, 2 for the handle and 598 for the record.
        const int w = 24 + ColumnsWidth();
        Splitter1->setHandleWidth(2);
        setWidth(m_designWidth + w + 1);
        PanList->show();
        PanRecord->show();
        Splitter1->setSizes({w + 1, std::max(1, width() - w - 3)});
    } else if (layout == fmGrid) {
        Splitter1->setHandleWidth(0);
        PanRecord->hide();
        setWidth(24 + ColumnsWidth());
    } else {
        // Without a measured design width the window would shrink to its frame, so its size is
        // left alone.
        if (m_designWidth > 0)
            setWidth(m_designWidth);
        Splitter1->setHandleWidth(0);
    }
    // A layout wider than the main window's work area stays inside it.
    FitToWorkArea(false);
}

void T_GenForm::ShowFormState(TFormState state)
{
    const bool hasCycle = m_controller != nullptr;
    const int layout = GetLayout();
    auto setTools = [this](bool find, bool edit, bool add, bool remove) {
        ToolFind->setChecked(find);
        ToolEdit->setChecked(edit);
        ToolNew->setChecked(add);
        ToolDelete->setChecked(remove);
    };
    switch (state) {
    case T_GenBase::fsInsert:
        StateLbl->setText(tr("Καταχώρηση"));
        // In the grid-only layout the edit button goes down beside the insert button once the new
        // row has changes.
        ToolEdit->setChecked(layout == fmGrid && IsModified());
        ToolFind->setChecked(false);
        ToolDelete->setChecked(false);
        ToolNew->setChecked(true);
        BtnPrev->setEnabled(false);
        BtnNext->setEnabled(false);
        // A new record starts on the first tab. The tab control takes the focus first and keeps it
        // if FocusFirstControl finds no field.
        if (RecordPageShown()) {
            MainPgCtrl->setCurrentIndex(0);
            MainPgCtrl->setFocus();
            FocusFirstControl();
        }
        break;
    case T_GenBase::fsEdit: {
        StateLbl->setText(tr("Μεταβολή"));
        ToolFind->setChecked(false);
        ToolNew->setChecked(false);
        ToolEdit->setChecked(true);
        const bool listLayout = layout == fmDual || layout == fmGrid;
        BtnPrev->setEnabled(listLayout);
        BtnNext->setEnabled(listLayout);
        break;
    }
    case T_GenBase::fsBrowse: {
        StateLbl->setText(tr("Προβολή"));
        setTools(false, false, false, false);
        TDataSet *master = hasCycle ? &m_controller->MasterDataSet() : nullptr;
        // Two rows are enough to tell whether there is anywhere to move, so no more are asked for.
        // With fewer, or with no open master set, both buttons are off and Eof and Bof are not
        // consulted.
        const bool several = master && master->Active() && master->FetchTo(2);
        BtnNext->setEnabled(several && !master->Eof());
        BtnPrev->setEnabled(several && !master->Bof());
        if (RecordPageShown()) {
            // The focus is moved only if it rests on the tab control itself, so a user already in
            // a field stays there.
            if (MainPgCtrl->hasFocus())
                FocusFirstControl();
        } else if (ListPageShown()) {
            FocusListGrid();
        }
        break;
    }
    case T_GenBase::fsSearch:
        StateLbl->setText(tr("Αναζήτηση"));
        setTools(true, false, false, false);
        BtnPrev->setEnabled(false);
        BtnNext->setEnabled(false);
        break;
    case T_GenBase::fsDelete:
        StateLbl->setText(tr("Διαγραφή"));
        setTools(false, false, false, true);
        BtnPrev->setEnabled(false);
        BtnNext->setEnabled(false);
        break;
    case T_GenBase::fsLeave:
        MainPgCtrl->setCurrentIndex(0);
        break;
    default:
        break;
    }
}

bool T_GenForm::RecordPageShown() const
{
    return GetView() == T_GenBase::pgRecord;
}

bool T_GenForm::ListPageShown() const
{
    return GetView() == T_GenBase::pgList;
}

void T_GenForm::SetDesignCaption(const QString &caption)
{
    m_designCaption = caption;
    setWindowTitle(caption);
}

void T_GenForm::SetCaptionText(bool withRecord)
{
    // Each call starts from the design caption, so the text of the previous record is replaced and
    // never piles up. Blank record text adds no separator.
    QString caption = m_designCaption;
    if (withRecord) {
        QString text;
        m_formAction->DoGetCaption(text);
        if (!text.trimmed().isEmpty())
            caption += QStringLiteral(" - ") + text;
    }
    setWindowTitle(caption);
}

void T_GenForm::ShowView(int page)
{
    const int layout = GetLayout();
    const bool dual = layout == fmDual;
    // The dual layout shows both panels whatever the page, and the grid-only layout never shows
    // the record panel. The record layout shows one panel at a time.
    PanRecord->setVisible(layout != fmGrid && (page == T_GenBase::pgRecord || dual));
    PanList->setVisible(page == T_GenBase::pgList || dual);
    ToolList->setChecked(page == T_GenBase::pgList);
    setWindowTitle(m_designCaption);
    // In the dual layout a change to the record page leaves the focus where it is, as the record
    // panel is already on screen.
    if (page == T_GenBase::pgRecord && layout == fmRec) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !MainPgCtrl->isAncestorOf(focused)) {
            MainPgCtrl->setCurrentIndex(0);
            MainPgCtrl->setFocus();
            FocusFirstControl();
        }
        SetCaptionText(GetState() != T_GenBase::fsInsert);
        m_formAction->DoDetailsEnabled();
    } else if (page == T_GenBase::pgList) {
        FocusListGrid();
    }
}

void T_GenForm::RecordChanged(TRecordState mode)
{
    // A controller must be set before this is called, whereas ShowFormState also copes without
    // one.
    const TDataSet &master = m_controller->MasterDataSet();
    BtnNext->setEnabled(!master.Eof());
    BtnPrev->setEnabled(!master.Bof());
    ToolNew->setChecked(master.State() == dsInsert);
    SetCaptionText(GetLayout() == fmRec && RecordPageShown() && mode != rsInsert);
    m_formAction->DoRecordChanged(mode);
    // In the record layout the details are out of sight while the list is shown. ShowView makes
    // this call when the record page opens.
    if (RecordPageShown() || GetLayout() != fmRec)
        m_formAction->DoDetailsEnabled();
}

bool T_GenForm::FocusFirstControl()
{
    if (m_saveWithoutQuestion)
        return false;
    if (m_initialControl) {
        // A form with an initial control of its own does not fall back to the tab order search,
        // even while that control is hidden or disabled.
        if (!m_initialControl->isVisible() || !m_initialControl->isEnabled())
            return false;
        m_initialControl->setFocus();
        return QApplication::focusWidget() != nullptr;
    }
    if (MainPgCtrl->currentIndex() != 0)
        return false;
    return FocusLowestTabControl(PanData);
}

bool T_GenForm::FocusLowestTabControl(QWidget *container)
{
    // The focus chain gives the tab order of the container's own controls.
    QWidget *first = nullptr;
    for (QWidget *w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        // The chain also runs through nested widgets, but only direct children count at this
        // level. isHidden is true just for explicitly hidden widgets, so children of a page not
        // yet on screen are still found.
        if (w->parentWidget() != container || w->isHidden())
            continue;
        if (isContainer(w) || isTabStop(w)) {
            first = w;
            break;
        }
    }
    if (!first)
        return false;
    // The search goes down into the first container it meets, and the result there is final. If a
    // group box comes first, its own first tab stop gets the focus.
    if (isContainer(first))
        return FocusLowestTabControl(first);
    first->setFocus();
    return true;
}

void T_GenForm::SetDeleteButtonDown(bool down)
{
    ToolDelete->setChecked(down);
}

// Puts the cursor on the first shown column every time, whereas FocusListGrid moves it only off a
// hidden one.
void T_GenForm::FocusMasterGrid()
{
    if (!MasterGrid->isVisible())
        return;
    MasterGrid->setFocus();
    // The first column the grid shows: a key column it keeps hidden takes no cursor.
    const QModelIndex current = MasterGrid->currentIndex();
    const int first = FirstShownColumn();
    // sibling() keeps the row, so only the column changes and the grid stays on the same record.
    if (current.isValid() && current.column() != first)
        MasterGrid->setCurrentIndex(current.sibling(current.row(), first));
}

void T_GenForm::FocusListGrid()
{
    if (!MasterGrid->isVisible())
        return;
    MasterGrid->setFocus();
    // The cursor keeps its column, unless it stands on a column the grid hides.
    const QModelIndex current = MasterGrid->currentIndex();
    if (current.isValid() && MasterGrid->isColumnHidden(current.column()))
        MasterGrid->setCurrentIndex(current.sibling(current.row(), FirstShownColumn()));
}

int T_GenForm::FirstShownColumn() const
{
    // With columns 0 and 1 hidden out of 4 the result is 2. The loop stops at the last column, so
    // it gives 3 if all are hidden, and 0 for a grid without columns.
    int first = 0;
    while (first < MasterGrid->model()->columnCount() - 1 && MasterGrid->isColumnHidden(first))
        ++first;
    return first;
}

void T_GenForm::SetRowSelect(bool on)
{
    MasterGrid->SetRowSelect(on);
}
