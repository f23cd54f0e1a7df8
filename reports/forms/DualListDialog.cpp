/*
 * Lets the user move entries between two lists and hands the result back as string lists.
 * TDDualListDialog::Execute builds a new window for each call, fills it from List1 and List2, runs
 * it through RunForm and reads the lists and the box back only on acceptance. While the window
 * runs, the entries live in the two list widgets alone, so Cancel has nothing to undo. Buttons,
 * double clicks, drags and Ctrl+Up or Ctrl+Down change those widgets, and ListClick derives the
 * button states from them.
 */
#include "DualListDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TMineDualListForm", text);
}

// Extended selection lets one press of a move button carry several rows. A drag defaults to a
// move, so an entry dropped in the other list leaves the first one instead of standing in both.
QListWidget *MakeList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setMinimumSize(180, 220);
    return list;
}

} // namespace

TMineDualListForm::TMineDualListForm(QWidget *parent)
    : QDialog(parent)
    , SrcLabel(new QLabel(Tr("&Source"), this))
    , SrcList(MakeList(this, "SrcList"))
    , DstLabel(new QLabel(Tr("&Destination"), this))
    , DstList(MakeList(this, "DstList"))
    , IncBtn(new QPushButton(QStringLiteral(">"), this))
    , IncAllBtn(new QPushButton(QStringLiteral(">>"), this))
    , ExclBtn(new QPushButton(QStringLiteral("<"), this))
    , ExclAllBtn(new QPushButton(QStringLiteral("<<"), this))
    , OkBtn(new QPushButton(Tr("OK"), this))
    , CancelBtn(new QPushButton(Tr("Cancel"), this))
    , HelpBtn(new QPushButton(Tr("&Help"), this))
{
    setObjectName(QStringLiteral("TMineDualListForm"));
    SrcLabel->setBuddy(SrcList);
    DstLabel->setBuddy(DstList);
    OkBtn->setDefault(true);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *button : {IncBtn, IncAllBtn, ExclBtn, ExclAllBtn}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter on
        // a focused arrow would press the arrow and not OK.
        button->setAutoDefault(false);
        moves->addWidget(button);
    }
    moves->addStretch();
    auto *lists = new QGridLayout;
    lists->addWidget(SrcLabel, 0, 0);
    lists->addWidget(DstLabel, 0, 2);
    lists->addWidget(SrcList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(DstList, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("ButtonRow"));
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(IncBtn, &QPushButton::clicked, this, &TMineDualListForm::IncBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TMineDualListForm::IncAllBtnClick);
    connect(ExclBtn, &QPushButton::clicked, this, &TMineDualListForm::ExclBtnClick);
    connect(ExclAllBtn, &QPushButton::clicked, this, &TMineDualListForm::ExclAllBtnClick);
    connect(SrcList, &QListWidget::itemDoubleClicked, this, &TMineDualListForm::IncBtnClick);
    connect(DstList, &QListWidget::itemDoubleClicked, this, &TMineDualListForm::ExclBtnClick);
    for (QListWidget *list : {SrcList, DstList}) {
        connect(list, &QListWidget::itemSelectionChanged, this, &TMineDualListForm::ListClick);
        // The row signals catch changes that do not pass through MoveSelected, such as a drag
        // between the lists, so the buttons stay in step with the contents.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, &TMineDualListForm::ListClick);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, &TMineDualListForm::ListClick);
        list->installEventFilter(this);
    }
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ListClick();
}

QStringList TMineDualListForm::Items(const QListWidget *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    return items;
}

void TMineDualListForm::SetItems(QListWidget *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
}

void TMineDualListForm::ListClick()
{
    IncBtn->setEnabled(SrcList->count() > 0 && !SrcList->selectedItems().isEmpty());
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExclBtn->setEnabled(DstList->count() > 0 && !DstList->selectedItems().isEmpty());
    ExclAllBtn->setEnabled(DstList->count() > 0);
}

// Advances only past rows that stay, because takeItem shifts the following rows up. With A, B, C
// and A and C selected: A is taken at 0, B is now at 0 and stays, C is taken at 1, and the loop
// ends with a count of 1. Moved entries are appended in their source order.
void TMineDualListForm::MoveSelected(QListWidget *from, QListWidget *to, bool all)
{
    for (int row = 0; row < from->count();) {
        QListWidgetItem *item = from->item(row);
        if (all || item->isSelected()) {
            to->addItem(from->takeItem(row)->text());
            // takeItem hands ownership to the caller and only the text went into the other list,
            // so the old item must be deleted here.
            delete item;
        } else {
            ++row;
        }
    }
    if (to->isSortingEnabled())
        to->sortItems();
    ListClick();
}

void TMineDualListForm::IncBtnClick()
{
    MoveSelected(SrcList, DstList, false);
}

void TMineDualListForm::IncAllBtnClick()
{
    MoveSelected(SrcList, DstList, true);
}

void TMineDualListForm::ExclBtnClick()
{
    MoveSelected(DstList, SrcList, false);
}

void TMineDualListForm::ExclAllBtnClick()
{
    MoveSelected(DstList, SrcList, true);
}

// Does nothing without a current row (-1), at either end, or in a sorted list, where the sorting
// decides the order.
void TMineDualListForm::MoveFocused(QListWidget *list, int step)
{
    if (list->isSortingEnabled())
        return;
    const int row = list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= list->count())
        return;
    // The target needs no correction for the removal: moving B down in A, B, C takes row 1, leaves
    // A, C, and inserting at 2 gives A, C, B.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
}

bool TMineDualListForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *list = qobject_cast<QListWidget *>(watched);
    if (list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            MoveFocused(list, key->key() == Qt::Key_Up ? -1 : 1);
            // The key is consumed even when the item could not move; otherwise the list would also
            // handle it and shift its current row.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMineDualListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ListClick();
}

TMineDualListForm1::TMineDualListForm1(QWidget *parent)
    : TMineDualListForm(parent)
    , IsDescCheckBox(new QCheckBox(this))
{
    setObjectName(QStringLiteral("TMineDualListForm1"));
    IsDescCheckBox->setObjectName(QStringLiteral("IsDescCheckBox"));
    // The base constructor has already named and filled this row; index 0 puts the box ahead of
    // the stretch, at the left edge.
    if (auto *row = findChild<QHBoxLayout *>(QStringLiteral("ButtonRow")))
        row->insertWidget(0, IsDescCheckBox);
}

// accept() and reject() both end in done(), so the box is read here for either way out.
void TMineDualListForm1::done(int result)
{
    m_desc = IsDescCheckBox->checkState() != Qt::Unchecked;
    TMineDualListForm::done(result);
}

TDDualListDialog::TDDualListDialog()
    : RunForm([](TMineDualListForm1 &form) { return form.exec(); })
{
}

bool TDDualListDialog::Execute(QWidget *parent)
{
    TMineDualListForm1 form(parent);
    form.IsDescCheckBox->setText(DescCaption);
    form.IsDescCheckBox->setVisible(!DescCaption.isEmpty());
    form.HelpBtn->setVisible(ShowHelp);
    for (QListWidget *list : {form.SrcList, form.DstList}) {
        // Sorting is set before the lists are filled, so entries given in any order are placed
        // sorted.
        list->setSortingEnabled(Sorted);
        list->setFrameShadow(Ctl3D ? QFrame::Sunken : QFrame::Plain);
    }
    TMineDualListForm::SetItems(form.SrcList, List1);
    TMineDualListForm::SetItems(form.DstList, List2);
    if (!Title.isEmpty())
        form.setWindowTitle(Title);
    if (!Label1Caption.isEmpty())
        form.SrcLabel->setText(Label1Caption);
    if (!Label2Caption.isEmpty())
        form.DstLabel->setText(Label2Caption);
    if (!OkBtnCaption.isEmpty())
        form.OkBtn->setText(OkBtnCaption);
    if (!CancelBtnCaption.isEmpty())
        form.CancelBtn->setText(CancelBtnCaption);
    if (!HelpBtnCaption.isEmpty())
        form.HelpBtn->setText(HelpBtnCaption);
    form.setProperty("HelpContext", HelpContext);
    form.ListClick();
    const bool accepted = RunForm(form) == QDialog::Accepted;
    // After Cancel the members keep their values, so the next call starts from the last accepted
    // lists. The box is not preset from DescChecked: it starts unchecked in each new window, and a
    // hidden box yields false.
    if (accepted) {
        List1 = TMineDualListForm::Items(form.SrcList);
        List2 = TMineDualListForm::Items(form.DstList);
        DescChecked = form.IsDesc();
    }
    return accepted;
}
