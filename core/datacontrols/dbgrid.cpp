#include "dbgrid.h"

#include "fielddatalink.h"
#include "fielddelegate.h"

#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/ui/MdiCloseButton.h>

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>

#include <QDateEdit>

#include <algorithm>
#include <utility>

namespace {

// What an editor holds, to tell whether it was typed into since its value was refused.
QVariant EditorValue(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentIndex();
    if (const auto *date = qobject_cast<const QDateEdit *>(editor))
        return date->date();
    return {};
}

// The editor of cell holds a value typed or chosen there and not yet taken.
bool HoldsTypedValue(const QWidget &editor, const QModelIndex &cell)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(&editor))
        return line->isModified();
    if (const auto *list = qobject_cast<const QComboBox *>(&editor))
        return list->currentIndex() >= 0 && !VariantsEqual(list->currentData(), cell.data(TDataSetModel::KeyRole));
    if (const auto *date = qobject_cast<const QDateEdit *>(&editor)) {
        // An empty cell opens on today's date.
        const QVariant stored = cell.data(TDataSetModel::ValueRole);
        return date->date() != (stored.isNull() ? QDate::currentDate() : stored.toDate());
    }
    return false;
}

// In a grid that opens every cell it comes to, the cursor's cell is shut (and may be opened).
bool CursorCellShut(const TDBGrid &grid, bool editing)
{
    const QModelIndex current = grid.currentIndex();
    return !editing && current.isValid() && !grid.indexWidget(current)
           && (grid.editTriggers() & QAbstractItemView::CurrentChanged) && !grid.isColumnHidden(current.column())
           && grid.Model().CanModify(current.column());
}

} // namespace

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), m_model(new TDataSetModel(this)), m_delegate(new TFieldDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // While the rows are rebuilt the view drops its current cell and its editors, and
    // the focus and column handling that follows may pick another cell: those are not
    // the user's moves (leaving a row just inserted would cancel it), so the grid takes
    // the dataset's cursor again once the reset is done.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_following = true;
        m_columnBeforeReset = currentIndex().isValid() ? currentIndex().column() : -1;
        const QWidget *focus = QApplication::focusWidget();
        m_focusInEditor = focus && viewport()->isAncestorOf(focus);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_following = false;
        LayColumns();
        FollowCursor();
        // The reset released the cell editor that had the focus: the grid takes it back,
        // so the next key the user types still reaches the grid.
        const QWidget *focus = QApplication::focusWidget();
        if (m_focusInEditor && (!focus || !focus->isVisible() || viewport()->isAncestorOf(focus)) && isVisible()) {
            m_takingFocusBack = true;
            setFocus();
            m_takingFocusBack = false;
        }
        m_focusInEditor = false;
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBGrid::MoveCursor);
}

bool TDBGrid::IsInternalColumn(const QString &fieldName)
{
    const QString name = fieldName.toUpper();
    return name == u"ID" || name.endsWith(u"_ID") || name.endsWith(u"_VERSION") || name.contains(u"_TIMEVALID");
}

TDataSource *TDBGrid::DataSource() const
{
    return m_model->DataSource();
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    if (TDataSource *old = m_model->DataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->SetDataSource(source);
    if (source) {
        connect(source, &TDataSource::dataSetScrolled, this, &TDBGrid::FollowCursor);
        connect(source, &TDataSource::checkBrowseMode, this, &TDBGrid::WriteTypedValue);
        connect(source, &TDataSource::updateData, this, &TDBGrid::WriteTypedValue);
    }
}

QList<TDBGrid::TColumn> TDBGrid::Columns() const
{
    return m_model->Columns();
}

void TDBGrid::SetColumns(const QList<TColumn> &columns)
{
    m_model->SetColumns(columns);
}

void TDBGrid::AddColumn(const QString &fieldName, const QString &title, int width, bool visible)
{
    QList<TColumn> columns = m_model->Columns();
    columns.append({fieldName, title, width, visible});
    m_model->SetColumns(columns);
}

TField *TDBGrid::SelectedField() const
{
    return m_model->FieldAt(currentIndex().isValid() ? currentIndex().column() : 0);
}

bool TDBGrid::ReadOnly() const
{
    return m_model->ReadOnly();
}

void TDBGrid::SetReadOnly(bool on)
{
    m_model->SetReadOnly(on);
}

void TDBGrid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TDBGrid::FollowCursor()
{
    TDataSet *dataSet = m_model->DataSet();
    const int row = dataSet && dataSet->Active() ? dataSet->ActiveRow() : -1;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    if (currentIndex().row() == row)
        return;
    // The cursor stays in its column, also across a reset of the rows.
    int column = currentIndex().isValid() ? currentIndex().column() : std::max(m_columnBeforeReset, 0);
    column = std::min(column, m_model->columnCount() - 1);
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

void TDBGrid::MoveCursor(const QModelIndex &current, const QModelIndex &previous)
{
    TDataSet *dataSet = m_model->DataSet();
    if (m_following || !current.isValid() || !dataSet || !dataSet->Active() || current.row() == dataSet->ActiveRow())
        return;
    const QPersistentModelIndex before(previous);
    TFieldDataLink::Run([dataSet, &current] { dataSet->SetRecNo(current.row() + 1); });
    // A refused move (the record could not be posted) puts the grid back, in the cell it left.
    if (dataSet->ActiveRow() != current.row()) {
        if (before.isValid() && before.row() == dataSet->ActiveRow()) {
            m_following = true;
            setCurrentIndex(before);
            m_following = false;
        } else {
            FollowCursor();
        }
    }
}

bool TDBGrid::CanEnterCell(int column) const
{
    if (ColumnTest)
        return ColumnTest(column);
    if (isColumnHidden(column))
        return false;
    const TField *field = m_model->FieldAt(column);
    return field && !field->ReadOnly();
}

TDataSet *TDBGrid::AppendTarget() const
{
    TDataSet *dataSet = m_model->DataSet();
    if (!AppendRows || ReadOnly() || !dataSet || !dataSet->Active() || !dataSet->CanModify())
        return nullptr;
    return dataSet;
}

bool TDBGrid::AppendRow()
{
    TDataSet *dataSet = AppendTarget();
    if (!dataSet)
        return false;
    if (!TFieldDataLink::Run([dataSet] { dataSet->Append(); }) || dataSet->State() != dsInsert)
        return false;
    const int row = dataSet->ActiveRow();
    const int columns = m_model->columnCount();
    if (row < 0 || row >= m_model->rowCount() || columns == 0)
        return true;
    int column = 0;
    while (column < columns - 1 && !CanEnterCell(column))
        ++column;
    setCurrentIndex(m_model->index(row, CanEnterCell(column) ? column : 0));
    return true;
}

bool TDBGrid::AppendKey(QKeyEvent *event)
{
    TDataSet *dataSet = AppendTarget();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!dataSet || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier))
        return false;
    const int key = event->key();
    if (state() == QAbstractItemView::EditingState) {
        // Up and Down that the cell editor left to the grid: the cell is taken first, and a
        // refused value keeps the cursor (on the last row they may start or drop a row).
        QWidget *editor = indexWidget(currentIndex());
        if ((key != Qt::Key_Down && key != Qt::Key_Up) || modifiers != Qt::NoModifier || !editor)
            return false;
        if (!TakeEdit())
            return true;
        const bool lastRow = dataSet->AllFetched() && dataSet->ActiveRow() == dataSet->FetchedCount() - 1;
        if (!lastRow)
            return false;
    }
    if (dataSet->IsEmpty() && dataSet->State() != dsInsert) {
        const QString text = event->text();
        const bool types = text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
        const bool starts = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || key == Qt::Key_Tab
                            || key == Qt::Key_Down;
        if (!types && !starts)
            return false;
        // A typed key goes on into the new row's cell.
        return !AppendRow() || !types;
    }
    const bool lastRow = dataSet->AllFetched() && dataSet->ActiveRow() == dataSet->FetchedCount() - 1;
    if (key == Qt::Key_Down && modifiers == Qt::NoModifier && lastRow) {
        if (!RowIsEmpty())
            AppendRow();
        return true;
    }
    // Up from an empty new row drops it (the cursor goes to the row above it).
    if (key == Qt::Key_Up && modifiers == Qt::NoModifier && RowIsEmpty() && dataSet->RecordCount() > 1) {
        DropEmptyRow();
        return true;
    }
    return false;
}

bool TDBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A hidden column is never edited: a key typed there would be lost.
    if (index.isValid() && isColumnHidden(index.column()))
        return false;
    TDataSet *dataSet = m_model->DataSet();
    if (index.isValid() && (trigger == AnyKeyPressed || trigger == EditKeyPressed) && !indexWidget(index) && dataSet
        && dataSet->Active() && dataSet->State() == dsBrowse && !dataSet->IsEmpty()
        && index.row() == dataSet->ActiveRow() && m_model->CanModify(index.column())) {
        TDataSource *source = m_model->DataSource();
        TFieldDataLink::Run([source] { source->Edit(); });
        if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    QModelIndex clicked = indexAt(at);
    const int leaving = currentIndex().row();
    const int rowsBefore = m_model->rowCount();
    m_pressShift = QPoint();
    if (clicked.isValid() && clicked != currentIndex() && indexWidget(currentIndex())) {
        // A value refused before this click (its message shown, nothing typed since) is left
        // behind: the cell shows what it held and the click goes where it was aimed. One this
        // press refused (the focus it took committed the cell) keeps the cursor.
        const bool refusedByThisPress = std::exchange(m_refusedByPress, false);
        if (StillRefused(indexWidget(currentIndex())) && !refusedByThisPress) {
            CancelEdit();
            // Put back, a new row holds nothing again: it goes as the click leaves it.
            if (clicked.row() != currentIndex().row())
                DropEmptyRow();
        } else if (!TakeEdit()) {
            event->accept();
            return;
        }
        // The row left may have gone (an empty new row dropped), and the rows under the press
        // with it where they fill the grid (it scrolls up as its last row goes): the press goes
        // to the cell it was aimed at, not to the one that moved under the pointer.
        const int gone = rowsBefore - m_model->rowCount();
        if (gone > 0 && leaving >= 0 && leaving < clicked.row())
            clicked = m_model->index(clicked.row() - gone, clicked.column());
        else
            clicked = m_model->index(clicked.row(), clicked.column());
        if (clicked.isValid() && indexAt(at) != clicked) {
            scrollTo(clicked);
            const QPoint aimed = visualRect(clicked).center();
            m_pressShift = aimed - at;
            QMouseEvent moved(event->type(), QPointF(aimed), viewport()->mapToGlobal(QPointF(aimed)), event->button(),
                event->buttons(), event->modifiers(), event->pointingDevice());
            QTableView::mousePressEvent(&moved);
            event->setAccepted(moved.isAccepted());
            if (clicked == currentIndex() && CursorCellShut(*this, state() == EditingState))
                edit(clicked, CurrentChanged, nullptr);
            return;
        }
    }
    QTableView::mousePressEvent(event);
    // A click on the cursor's cell, shut (Enter left it on the row's last cell), opens it at
    // once: the keys typed next go into it, not to the grid ahead of a delayed edit.
    if (clicked.isValid() && clicked == currentIndex() && CursorCellShut(*this, state() == EditingState))
        edit(clicked, CurrentChanged, nullptr);
}



void TDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of a press that went to the cell it was aimed at after the rows moved under it
    // goes there as well, so that it ends the same click.
    if (const QPoint shift = std::exchange(m_pressShift, QPoint()); !shift.isNull()) {
        const QPointF aimed = event->position() + QPointF(shift);
        QMouseEvent moved(event->type(), aimed, viewport()->mapToGlobal(aimed), event->button(), event->buttons(),
            event->modifiers(), event->pointingDevice());
        QTableView::mouseReleaseEvent(&moved);
        event->setAccepted(moved.isAccepted());
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    // The cursor left on a hidden column (a key column) moves to the row's first cell
    // that takes it before the key is handled.
    if (const QModelIndex current = currentIndex(); current.isValid() && isColumnHidden(current.column())) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (CanWalkTo(column)) {
                setCurrentIndex(m_model->index(current.row(), column));
                break;
            }
        }
        // A grid that edits the cell it moves to has opened its editor: a key that types goes
        // there. Any other key (Enter, Tab, a move) is handled from the cell as it stands,
        // once: the window's key rules have seen it already.
        QWidget *focus = QApplication::focusWidget();
        const QString text = event->text();
        const bool types = text.size() == 1 && text.at(0).isPrint();
        if (types && state() == QAbstractItemView::EditingState && focus && viewport()->isAncestorOf(focus)) {
            QApplication::sendEvent(focus, event);
            event->accept();
            return;
        }
    }
    if (AppendKey(event)) {
        event->accept();
        return;
    }
    // A key that types reaching the grid itself while the cursor's cell is open (the key came
    // before the focus went into the cell, as a display may send it to a window just opened or
    // just given back): it goes into the cell, as it would have with the focus there.
    if (const QString text = event->text(); TypedInto() && text.size() == 1 && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QWidget *editor = indexWidget(currentIndex());
        if (editor && editor->isVisible()) {
            FocusCellEditor(editor);
            QApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
            event->accept();
            return;
        }
    }
    // Tab in a grid that adds rows walks on or keeps the cursor (a refused value, an empty new
    // row's last cell); it never sends the focus on to the window's next control.
    if (event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && AppendTarget()) {
        QTableView::keyPressEvent(event);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TDBGrid::TypedInto() const
{
    return !ReadOnly() && (editTriggers() & AnyKeyPressed);
}

void TDBGrid::keyboardSearch(const QString &search)
{
    if (TypedInto())
        return;
    QTableView::keyboardSearch(search);
}

void TDBGrid::FocusCellEditor(QWidget *editor)
{
    if (!editor->hasFocus())
        editor->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && (!line->isModified() || StillRefused(editor)))
        line->selectAll();
}

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // A grid that opens every cell it comes to shows the cursor's cell open whenever the focus
    // comes to it from elsewhere: the focus the cell's editor gave up closed it, and a key typed
    // at a closed cell would go nowhere. (A closing editor handing the focus back leaves it shut.)
    const QModelIndex current = currentIndex();
    if (!m_takingFocusBack && CursorCellShut(*this, state() == EditingState))
        edit(current, CurrentChanged, nullptr);
    // The cursor's cell is open: the focus goes on into it, its text selected when nothing
    // was typed there or what was typed was refused, so the next key replaces the cell as on
    // entering it.
    QWidget *editor = indexWidget(current);
    if (!editor || !editor->isVisible() || editor->hasFocus())
        return;
    FocusCellEditor(editor);
}

bool TDBGrid::AtLastWalkStop() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    for (int column = current.column() + 1; column < m_model->columnCount(); ++column) {
        if (CanWalkTo(column))
            return false;
    }
    return true;
}

bool TDBGrid::RowIsEmpty() const
{
    const TDataSet *dataSet = m_model->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->State() != dsInsert)
        return false;
    if (!dataSet->Modified())
        return true;
    if (RowEmptyTest)
        return RowEmptyTest();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const TField *field = m_model->FieldAt(column);
        if (isColumnHidden(column) || !field || field->ReadOnly() || field->FieldKind() == fkCalculated)
            continue;
        const TField *value = m_model->KeyTarget(column);
        if (value && !value->IsNull() && !value->AsString().trimmed().isEmpty())
            return false;
    }
    return true;
}

bool TDBGrid::TakeEdit()
{
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    // Its value is being offered now (a refusal's message is up): it is neither taken nor left yet.
    if (editor == m_committing)
        return false;
    if (StillRefused(editor)) {
        // Refused again, without a second message: selected again, so the next key replaces it.
        KeepRefused(editor, false);
        return false;
    }
    commitData(editor);
    if (m_model->LastChangeRefused()) {
        m_model->ClearRefusal();
        KeepRefused(editor, true);
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TDBGrid::WriteTypedValue()
{
    TDataSet *dataSet = m_model->DataSet();
    // Not while a commit of the grid's own is under way (the record is taking its value now),
    // nor while the grid follows the dataset's cursor.
    if (m_committing || m_following || !dataSet || !dataSet->Active())
        return;
    const int row = dataSet->ActiveRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QModelIndex cell = m_model->index(row, column);
        QWidget *editor = indexWidget(cell);
        if (!editor || !HoldsTypedValue(*editor, cell))
            continue;
        // Refused already and not typed into since: refused again, without a second message.
        if (StillRefused(editor))
            Abort();
        commitData(editor);
        if (m_model->LastChangeRefused()) {
            m_model->ClearRefusal();
            KeepRefused(editor, true);
            Abort();
        }
        // Taken: whatever closes the editor now has nothing more to write.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setModified(false);
        return;
    }
}

bool TDBGrid::StillRefused(const QWidget *editor) const
{
    return editor && editor == m_refusedEditor && EditorValue(editor) == m_refusedValue;
}

void TDBGrid::KeepRefused(QWidget *editor, bool fresh)
{
    m_refusedByPress = fresh && (m_commitUnderPress || QGuiApplication::mouseButtons() != Qt::NoButton);
    m_refusedEditor = editor;
    m_refusedValue = EditorValue(editor);
    if (!editor->hasFocus())
        editor->setFocus();
    // Selected: the value typed next replaces it, a move of the caret edits it.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

bool TDBGrid::CancelEdit()
{
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return false;
    const bool typed = HoldsTypedValue(*editor, currentIndex());
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    setFocus();
    return typed;
}

bool TDBGrid::DropEmptyRow()
{
    if (!RowIsEmpty())
        return false;
    // Its editor (if any) goes with it, unread: the row holds nothing worth keeping.
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    TDataSet *dataSet = m_model->DataSet();
    TFieldDataLink::Run([dataSet] { dataSet->Cancel(); });
    return dataSet->State() != dsInsert;
}

bool TDBGrid::PutRowBack()
{
    const bool typed = CancelEdit();
    TDataSet *dataSet = m_model->DataSet();
    if (!dataSet || !dataSet->Active() || (dataSet->State() != dsInsert && dataSet->State() != dsEdit))
        return typed;
    TFieldDataLink::Run([dataSet] { dataSet->Cancel(); });
    setFocus();
    return true;
}

bool TDBGrid::OpenLookupList()
{
    // Only where the user works: not while the grid follows the dataset's cursor (a reset
    // or a scroll of its own), nor with the focus elsewhere.
    const QWidget *focus = QApplication::focusWidget();
    if (m_following || !isVisible() || !focus || (focus != this && !isAncestorOf(focus)))
        return false;
    const QModelIndex current = currentIndex();
    const TField *field = current.isValid() ? m_model->FieldAt(current.column()) : nullptr;
    if (!field || !field->LookupDataSet())
        return false;
    QWidget *editor = indexWidget(current);
    if (!editor && edit(current, QAbstractItemView::AllEditTriggers, nullptr))
        editor = indexWidget(current);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return false;
    // A click on another cell while the list is open closes the list and moves there.
    QWidget *list = combo->view()->window();
    list->installEventFilter(this);
    if (!combo->view()->isVisible()) {
        combo->showPopup();
        // Opened by a press on the cell: the release of that press, which the open list
        // receives, is no click outside it that would close it again.
        m_listOpenedByPress = QApplication::mouseButtons() != Qt::NoButton ? list : nullptr;
    }
    return true;
}

void TDBGrid::ClickPastList(QWidget *list, const QMouseEvent &press)
{
    if (list->rect().contains(press.position().toPoint()))
        return;
    const QPoint at = viewport()->mapFromGlobal(press.globalPosition().toPoint());
    if (!viewport()->rect().contains(at)) {
        const QPoint global = press.globalPosition().toPoint();
        QWidget *under = QApplication::widgetAt(global);
        // A press on the close button of the window's own frame (a sub-window of the work area):
        // the window closes once the list has, the list's item taken first, as it would be heard
        // with no list open.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(under); frame && frame->isAncestorOf(this)
            && press.button() == Qt::LeftButton && MdiCloseButtonRect(*frame).contains(frame->mapFromGlobal(global))) {
            const QPointer<QMdiSubWindow> target(frame);
            QMetaObject::invokeMethod(this, [this, target] {
                if (target && TakeEdit())
                    target->close();
            }, Qt::QueuedConnection);
            return;
        }
        // A press on a push button of the window (Αποδοχή): the list takes the press to close,
        // and the button is clicked once it has, the list's item taken first; the clerk clicks
        // it once, not once to close the list and again to be heard. (A tool bar's command
        // only closes the list, as before.)
        auto *button = qobject_cast<QPushButton *>(under);
        if (!button || button->window() != window() || !button->isEnabled() || press.button() != Qt::LeftButton)
            return;
        const QPointer<QPushButton> target(button);
        QMetaObject::invokeMethod(this, [this, target] {
            if (target && target->isVisible() && target->isEnabled() && TakeEdit())
                target->click();
        }, Qt::QueuedConnection);
        return;
    }
    const QPersistentModelIndex clicked = indexAt(at);
    if (!clicked.isValid() || clicked == currentIndex())
        return;
    // The list closes on this press; the cursor moves once it has, the list's item taken.
    QMetaObject::invokeMethod(this, [this, clicked] {
        if (clicked.isValid() && clicked != currentIndex() && TakeEdit())
            setCurrentIndex(clicked);
    }, Qt::QueuedConnection);
}

bool TDBGrid::CanWalkTo(int column) const
{
    if (isColumnHidden(column))
        return false;
    return WalkTest ? WalkTest(column) : CanEnterCell(column);
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if ((action != MoveNext && action != MovePrevious) || !current.isValid() || RowSelect())
        return QTableView::moveCursor(action, modifiers);
    if (m_model->LastChangeRefused()) {
        m_model->ClearRefusal();
        return current;
    }
    // A walk that reached the grid ahead of the commit of the cell's editor (the Tab an Enter
    // is re-sent as): the cell is taken first, and a refused value keeps the cursor there.
    if (indexWidget(current) && !TakeEdit())
        return current;
    const int step = action == MoveNext ? 1 : -1;
    for (int column = current.column() + step; column >= 0 && column < m_model->columnCount();
         column += step) {
        if (CanWalkTo(column))
            return m_model->index(current.row(), column);
    }
    return action == MoveNext ? WalkToNextRow() : current;
}

QModelIndex TDBGrid::WalkToNextRow()
{
    const QModelIndex current = currentIndex();
    TDataSet *dataSet = m_model->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->ActiveRow() != current.row())
        return current;
    const bool lastRow = dataSet->AllFetched() && dataSet->ActiveRow() == dataSet->FetchedCount() - 1;
    if (lastRow) {
        if (!AppendTarget())
            return current;
        // A Tab that reached the grid ahead of the commit of the cell's editor: the cell
        // is taken before the row is left, and a refused value keeps the cursor there.
        if (!TakeEdit())
            return current;
        // An empty new row starts no other one: the cursor stays in it.
        if (!RowIsEmpty())
            AppendRow();
        return currentIndex();
    }
    const int row = current.row() + 1;
    setCurrentIndex(m_model->index(row, current.column()));
    if (dataSet->ActiveRow() != row)
        return currentIndex();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (CanWalkTo(column))
            return m_model->index(row, column);
    }
    return currentIndex();
}

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A close asked for while the editor's value is being offered (by a key the user pressed
    // before the refusal's message came up) waits for the answer: the commit under way keeps
    // the editor on a refusal and closes it once the value is taken.
    if (editor && editor == m_committing && hint != QAbstractItemDelegate::RevertModelCache)
        return;
    if (hint != QAbstractItemDelegate::RevertModelCache && (m_model->LastChangeRefused() || StillRefused(editor))
        && editor && editor == indexWidget(currentIndex())) {
        // Refused: the value stays where the user typed it, and so does the cursor.
        const bool fresh = m_model->LastChangeRefused();
        m_model->ClearRefusal();
        KeepRefused(editor, fresh);
        return;
    }
    if (editor == m_refusedEditor)
        m_refusedEditor = nullptr;
    // The focus the closed editor hands back is the grid's own, not the user entering it.
    const QScopedValueRollback closing(m_takingFocusBack, true);
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::commitData(QWidget *editor)
{
    // A value refused already, not typed into since, is not offered again: one refusal, one
    // message; nor is one being offered now, again from within its own refusal's message.
    // Nor is an editor left behind by the dataset's cursor moving under it (code walking the
    // rows, the rows rebuilt): what was typed into it went into its own record before that
    // record was left (WriteTypedValue), and a commit now would land in the row moved to.
    if (StillRefused(editor) || (editor && editor == m_committing) || m_following)
        return;
    m_model->ClearRefusal();
    m_commitUnderPress = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (!editor || m_committing) {
        QTableView::commitData(editor);
        return;
    }
    m_committing = editor;
    m_deleteAfterCommit = false;
    editor->installEventFilter(this);
    QTableView::commitData(editor);
    editor->removeEventFilter(this);
    m_committing = nullptr;
    if (m_deleteAfterCommit) {
        // Released meanwhile: the delegate the commit gave back its key and focus
        // handling must not act on it again before it goes.
        m_deleteAfterCommit = false;
        editor->removeEventFilter(itemDelegate());
        editor->deleteLater();
    }
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *list = static_cast<QWidget *>(watched);
        if (list == m_listOpenedByPress)
            m_listOpenedByPress = nullptr;
        if (list->isWindow() && list->windowType() == Qt::Popup)
            ClickPastList(list, *static_cast<QMouseEvent *>(event));
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_listOpenedByPress) {
        m_listOpenedByPress = nullptr;
        return true;
    }
    if (watched == m_committing && event->type() == QEvent::DeferredDelete) {
        m_deleteAfterCommit = true;
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

int TDBGrid::titleWidth(int column) const
{
    // As the header measures its sections: the title in bold, which some styles draw.
    const QHeaderView *header = horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    QFont bold = header->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    option.section = column;
    option.text = m_model->headerData(column, Qt::Horizontal).toString();
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

void TDBGrid::LayColumns()
{
    const QList<TColumn> &columns = m_model->ActiveColumns();
    // Without declared columns the grid shows what the dataset labelled for display, if it labelled anything.
    const bool fromFields = m_model->Columns().isEmpty();
    bool labelled = false;
    for (int i = 0; fromFields && !labelled && i < columns.size(); ++i) {
        const TField *field = m_model->FieldAt(i);
        labelled = field && field->DisplayLabel() != field->FieldName();
    }
    const auto shown = [&](int i) {
        const TColumn &column = columns.at(i);
        if (!column.Visible)
            return false;
        if (!fromFields)
            return true;
        const TField *field = m_model->FieldAt(i);
        return !IsInternalColumn(column.FieldName) && (!labelled || (field && field->DisplayLabel() != field->FieldName()));
    };
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i = 0; i < columns.size(); ++i) {
        const TColumn &column = columns.at(i);
        setColumnHidden(i, !shown(i));
        if (column.Width > 0) {
            // A declared width is the column's least: its whole title stays readable.
            setColumnWidth(i, std::max(column.Width, titleWidth(i)));
        } else if (const TField *field = m_model->FieldAt(i)) {
            const int characters = std::max(field->DisplayWidth(), static_cast<int>(m_model->headerData(i, Qt::Horizontal).toString().size()));
            // Wide enough for the values and for the whole title as the header draws it.
            const int title = titleWidth(i);
            setColumnWidth(i, std::max(std::clamp(characters, 4, 64) * charWidth + 8, title));
        }
    }
}
