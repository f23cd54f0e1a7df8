/*
 * Shows the row counts of the main tables, in one window for viewing and in a derived one that can
 * also empty tables. The first activation fills the Counts model through RefreshCounts, and the
 * derived window calls it again after a delete. Counting and clearing both use DataMod's default
 * transaction.
 */
#include "MaintTables.h"
#include "TableClear.h"
#include "UtilFClearForm.h"
#include "UtilFSizeForm.h"

#include <core/data/DataMod.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
} // namespace

TUtilFSizeForm::TUtilFSizeForm(QWidget *parent)
    : T_BForm(parent), Grid(new QTableView(PanMain)), Counts(new QStandardItemModel(0, 2, this))
{
    setObjectName(QStringLiteral("UtilFSizeForm"));
    setWindowTitle(tr("Πληρότητα Αρχείων"));
    Counts->setHorizontalHeaderLabels({tr("Αρχείο"), tr("Εγγραφές")});
    Grid->setModel(Counts);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(PanMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
    connect(BtnOK, &QPushButton::clicked, this, &T_BForm::CloseWindow);
    resize(400, 300);
}

TUtilFSizeForm::~TUtilFSizeForm() = default;

void TUtilFSizeForm::FormActivate()
{
    T_BForm::FormActivate();
    if (m_counted)
        return;
    // Set before counting, so that an activation arriving meanwhile does not count a second time.
    m_counted = true;
    RefreshCounts();
}

void TUtilFSizeForm::RefreshCounts()
{
    if (!DataMod)
        return;
    const TCursorGuard hourglass;
    // Rows are appended below, so the old ones must go first; removeRows keeps the column headers,
    // which clear() would drop.
    Counts->removeRows(0, Counts->rowCount());
    const QList<TTableCount> counts = CountMaintenanceTables(DataMod->IBTransaction);
    for (const TTableCount &count : counts) {
        auto *rows = new QStandardItem(QString::number(count.rows));
        rows->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Counts->appendRow({new QStandardItem(count.caption), rows});
    }
}

TUtilFClearForm::TUtilFClearForm(QWidget *parent) : TUtilFSizeForm(parent), BtnDelete(new QPushButton(PanButton2))
{
    setObjectName(QStringLiteral("UtilFClearForm"));
    setWindowTitle(tr("Καθαρισμός Αρχείων"));
    BtnDelete->setObjectName(QStringLiteral("BtnDelete"));
    BtnDelete->setText(tr("Διαγραφή"));
    // Position 0 puts the button ahead of those already in the row.
    if (auto *row = qobject_cast<QBoxLayout *>(PanButton2->layout()))
        row->insertWidget(0, BtnDelete);
    connect(BtnDelete, &QPushButton::clicked, this, &TUtilFClearForm::BtnDeleteClick);
}

TUtilFClearForm::~TUtilFClearForm() = default;

void TUtilFClearForm::BtnDeleteClick()
{
    // Every answer but Yes closes the whole window, not just the question.
    if (AskQuestion(tr("Προσοχή. Οριστική διαγραφή αρχείων εφαρμογής.\r\nΕπιβεβαίωση ;"), QString(), mrNo) != mrYes) {
        CloseWindow();
        return;
    }
    if (!DataMod)
        return;
    QString error;
    bool cleared = false;
    {
        // The inner block ends the hourglass before an error message waits for the user.
        const TCursorGuard hourglass;
        cleared = ClearApplicationTables(*DataMod, error);
    }
    if (!cleared)
        ShowMessageKind(error, QString(), MessageIcon::Error);
    // Runs after a failure too, so the grid shows what the tables hold now.
    RefreshCounts();
}
