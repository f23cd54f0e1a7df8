#include "fielddelegate.h"

#include "dateedit.h"
#include "datasetmodel.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// Set on a look-up cell's list once the user moved in it with the keys; cleared as the list
// opens, by Escape in it, and when the cell's item changes.
constexpr char ListMoved[] = "hestovaListMoved";

// The item the user moved to with the keys in a look-up cell's list becomes the cell's
// choice, however the list was left (Tab, a click on another cell, OK, Insert); the list's own
// first highlight is no choice, and Escape in the list leaves the cell as it was.
void takeMovedItem(QComboBox &combo)
{
    const QAbstractItemView *list = combo.view();
    const QModelIndex chosen = list->currentIndex();
    if (list->property(ListMoved).toBool() && chosen.isValid() && chosen.row() != combo.currentIndex())
        combo.setCurrentIndex(chosen.row());
}

// A look-up cell's list drops below its cell, as a grid's drop-down does, never over the row
// (as some styles lay a list out over its box): the row's other cells stay in sight, and a
// click on one of them moves there instead of picking whatever item lay over it.
class TDropDownStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *dropDownStyle()
{
    // Over the style the application draws with; lives as long as the application.
    static QPointer<TDropDownStyle> style;
    if (!style) {
        style = new TDropDownStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

bool isDate(const TField &field)
{
    return field.DataType() == ftDate || field.DataType() == ftDateTime;
}

// The list of a look-up column: the look-up dataset's result texts with their keys.
QComboBox *lookupEditor(const TField &field, QWidget *parent, QObject *delegate)
{
    TDataSet *list = field.LookupDataSet();
    const TField *key = list && list->Active() ? list->FindField(field.LookupKeyFields()) : nullptr;
    const TField *text = list && list->Active() ? list->FindField(field.LookupResultField()) : nullptr;
    if (!key || !text)
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setStyle(dropDownStyle());
    for (int row = 0; row < list->RecordCount(); ++row)
        combo->addItem(list->DisplayTextAt(row, *text), list->ValueAt(row, *key));
    QAbstractItemView *view = combo->view();
    view->installEventFilter(delegate);
    QObject::connect(combo, &QComboBox::currentIndexChanged, view, [view] { view->setProperty(ListMoved, false); });
    return combo;
}

} // namespace

TFieldDelegate::TFieldDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

bool TFieldDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // The open list of a look-up cell: Tab and Backtab take the item the user moved to with
    // the keys (the list's own first highlight is no choice), Enter the highlighted one, and
    // leave the list to the cell, which walks on as from any other cell.
    if (auto *list = qobject_cast<QAbstractItemView *>(editor)) {
        auto *owner = list->parentWidget() ? qobject_cast<QComboBox *>(list->parentWidget()->parentWidget()) : nullptr;
        if (owner && event->type() == QEvent::Show) {
            list->setProperty(ListMoved, false);
            // A list with no item of its cell highlights its first item every time it opens,
            // not only the first time: reopened after the user moved in it, the view would
            // otherwise highlight nothing, and the keys would start from nowhere.
            if (!list->currentIndex().isValid() && list->model() && list->model()->rowCount(list->rootIndex()) > 0)
                list->setCurrentIndex(list->model()->index(0, owner->modelColumn(), list->rootIndex()));
        }
        // Closed by a click outside it (another cell, a button): the item moved to shows in the
        // cell as its choice, taken with the cell or put back by Escape as a typed value is.
        // Escape in the list closes it with no button down, and leaves the cell as it was.
        if (owner && event->type() == QEvent::Hide && QGuiApplication::mouseButtons() != Qt::NoButton)
            takeMovedItem(*owner);
        if (owner && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter =
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
            // Insert is the window's (a new row), which the list has no use for: it leaves the
            // list as Tab does, so the window sees it with the item taken.
            const bool leaves = enter || (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
                                || (key->key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
                                || (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier);
            if (!leaves)
                list->setProperty(ListMoved, key->key() != Qt::Key_Escape);
            if (leaves) {
                // Enter takes the highlighted item as the list itself would; then, as Tab, it
                // reaches the cell, so the grid walks on from it as from any cell.
                if (enter)
                    list->setProperty(ListMoved, true);
                takeMovedItem(*owner);
                owner->hidePopup();
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QApplication::sendEvent(owner, &again);
                return true;
            }
        }
        return false;
    }
    // A look-up cell's closed list and a date cell use Up and Down of their own (the next
    // item, the next day); in a grid they move the row, as from any other cell.
    auto *cell = qobject_cast<QComboBox *>(editor) ? static_cast<QWidget *>(editor) : qobject_cast<QDateEdit *>(editor);
    if (cell && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool rowKey = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        QWidget *view = cell->parentWidget() ? cell->parentWidget()->parentWidget() : nullptr;
        if (rowKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && view) {
            Q_EMIT commitData(cell);
            Q_EMIT closeEditor(cell, QAbstractItemDelegate::NoHint);
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(view, &again);
            return true;
        }
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && event->type() == QEvent::FocusOut) {
        const bool handled = QStyledItemDelegate::eventFilter(editor, event);
        // The view kept the editor (the value it was left with refused) and gave it the focus
        // back: for the user the focus never left it, nor does its text lose its selection.
        return handled || line->hasFocus();
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

TField *TFieldDelegate::FieldOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    return model ? model->FieldAt(index.column()) : nullptr;
}

QWidget *TFieldDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TField *field = FieldOf(index);
    if (!field)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (field->LookupDataSet()) {
        if (QComboBox *combo = lookupEditor(*field, parent, const_cast<TFieldDelegate *>(this)))
            return combo;
    }
    if (isDate(*field)) {
        auto *edit = new TDateEdit(parent);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(field->Alignment());
    if (field->DataType() == ftString && field->Size() > 0)
        edit->setMaxLength(field->Size());
    return edit;
}

void TFieldDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant key = index.data(TDataSetModel::KeyRole);
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i) {
            if (!key.isNull() && VariantsEqual(combo->itemData(i), key))
                found = i;
        }
        combo->setCurrentIndex(found);
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        const QVariant value = index.data(TDataSetModel::ValueRole);
        date->setDate(value.isNull() ? QDate::currentDate() : value.toDate());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // What the user typed stays until it is taken or put back: a change of the row meanwhile
        // (the record going into edit, a value the window works out) repaints the row, never
        // the text being typed.
        if (edit->isModified())
            return;
        // The cell's text selected: a value typed over it replaces it, as Enter or Tab opened it.
        edit->setText(index.data(Qt::EditRole).toString());
        edit->selectAll();
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void TFieldDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        takeMovedItem(*combo);
        if (combo->currentIndex() >= 0 && !VariantsEqual(combo->currentData(), index.data(TDataSetModel::KeyRole)))
            model->setData(index, combo->currentData(), TDataSetModel::KeyRole);
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // The cell edits the date only: a date-and-time field keeps the time it held.
        const QVariant stored = index.data(TDataSetModel::ValueRole);
        if (date->date() != stored.toDate()) {
            const TField *field = FieldOf(index);
            if (field && field->DataType() == ftDateTime && !stored.isNull())
                model->setData(index, QDateTime(date->date(), stored.toDateTime().time()), Qt::EditRole);
            else
                model->setData(index, date->date(), Qt::EditRole);
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (edit->isModified())
            model->setData(index, edit->text(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}
