/*
 * A modal picker that runs one query over PRESENT while it is built and shows the rows in a grid,
 * judged against the points of a card. The caller hands the card in through SetCard, runs the
 * window and, after mrOk, asks Chosen for the current row. Only the first points figure affects
 * the drawing: SetCard keeps it in m_points1, and Unreachable compares PR_DATA with it while the
 * grid paints. Before SetCard that figure is 0, so a present costing more than 0 points is marked.
 */
#include "DocPresentListForm.h"

#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <QGridLayout>

#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDocPresentListForm::TDocPresentListForm(QWidget *parent)
    : T_ModalForm(parent)
{
    setObjectName(u"DocPresentListForm"_s);
    setWindowTitle(tr("Λίστα Δώρων"));
    auto *layout = new QVBoxLayout(PanClient);
    auto *labels = new QGridLayout;
    LblCard = new QLabel(PanClient);
    LblName = new QLabel(PanClient);
    LblPoints1 = new QLabel(PanClient);
    LblPoints2 = new QLabel(PanClient);
    labels->addWidget(new QLabel(tr("Κάρτα :"), PanClient), 0, 0);
    labels->addWidget(LblCard, 0, 1);
    labels->addWidget(new QLabel(tr("Ονοματεπώνυμο :"), PanClient), 1, 0);
    labels->addWidget(LblName, 1, 1);
    labels->addWidget(new QLabel(tr("Πόντοι Συλ 1:"), PanClient), 2, 0);
    labels->addWidget(LblPoints1, 2, 1);
    labels->addWidget(new QLabel(tr("Πόντοι Συλ 2:"), PanClient), 3, 0);
    labels->addWidget(LblPoints2, 3, 1);
    layout->addLayout(labels);

    PresentFDS = new TFIBDataSet(this);
    PresentFDS->setObjectName(u"PresentFDS"_s);
    // Both date ends count, so a present whose PR_DATE2 is today is still listed. One with a Null
    // date is left out, as the comparison is then not true.
    PresentFDS->SetSelectSQL(u"SELECT * FROM PRESENT P WHERE PR_DATE1 <= CURRENT_DATE AND PR_DATE2 >= CURRENT_DATE "
                             "ORDER BY PR_TYPE, PR_DATA"_s);
    PresentSource = new TDataSource(this);
    PresentSource->SetDataSet(PresentFDS);
    Grid = new TDBGrid(PanClient);
    Grid->setObjectName(u"Grid"_s);
    Grid->SetDataSource(PresentSource);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->SetColumns({{u"PR_DESC"_s, tr("Περιγραφή Δώρου"), 200, true},
                      {u"PR_VALUE"_s, tr("Έκπτωση"), 70, true},
                      {u"PR_DATA"_s, tr("Πόντοι"), 70, true}});
    auto *delegate = new TMarkedCellDelegate(
        Grid->itemDelegate(), [this](const QModelIndex &index) { return Unreachable(index.row()); }, QColor(Qt::red),
        Grid);
    delegate->SetMarkedFont(false, true);
    Grid->setItemDelegate(delegate);
    layout->addWidget(Grid, 1);
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { done(mrOk); });
    PresentFDS->Open();
}

void TDocPresentListForm::SetCard(const QString &code, const QString &name, double points1, double points2)
{
    m_points1 = points1;
    LblCard->setText(code);
    LblName->setText(name);
    LblPoints1->setText(QString::number(points1));
    LblPoints2->setText(QString::number(points2));
}

bool TDocPresentListForm::Unreachable(int row) const
{
    const TField *points = PresentFDS->FindField(u"PR_DATA"_s);
    // Equal points are enough: with 100 held, a present of 100 is drawn plain and one of 100.5 is
    // marked.
    return PresentFDS->Active() && points && PresentFDS->ValueAt(row, *points).toDouble() > m_points1;
}

std::optional<TPresent> TDocPresentListForm::Chosen() const
{
    // Tested before a field is read, since an empty set has no current row to copy.
    if (!PresentFDS->Active() || PresentFDS->IsEmpty())
        return std::nullopt;
    const auto value = [this](const char *name) -> const TField & { return PresentFDS->FieldByName(QLatin1String(name)); };
    TPresent present;
    present.Id = value("PR_ID").AsInteger();
    present.Desc = value("PR_DESC").AsString();
    present.Type = value("PR_TYPE").AsInteger();
    present.Mode = value("PR_MODE").AsInteger();
    present.Value = value("PR_VALUE").AsFloat();
    present.Data = value("PR_DATA").AsFloat();
    return present;
}

void TDocPresentListForm::FormShow()
{
    T_ModalForm::FormShow();
    int width = 40;
    for (int column = 0; column < Grid->horizontalHeader()->count(); ++column)
        width += Grid->columnWidth(column);
    // The window is widened but not narrowed: columns of 200, 70 and 70 ask for 380 with the spare
    // 40, and a wider window keeps its width.
    resize(std::max(this->width(), width), height());
}
