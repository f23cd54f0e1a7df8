/*
 * Wires a master dataset and a dependent detail dataset into one record window. Detail takes its
 * parameters from the current Master row through MasterSource, and DetailGrid shows it through
 * DetailSource. Derived windows supply statements, fields and defaults; new rows pass through one
 * OnDefaultValues hook that ends in the virtual DefaultValues.
 */
#include "DetailGridForm.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>

#include <QAction>
#include <QFormLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TDetailGridForm::TDetailGridForm(QWidget *parent)
    : T_GenDbForm(parent)
    , Master(new TFIBDataSet(this))
    , Detail(new TFIBDataSet(this))
    , DetailSource(new TDataSource(this))
    , DetailGrid(new TDBGrid(PanData))
    , m_fields(new QFormLayout)
{
    SetFormMode(2);
    SetFormOpenMode(1);
    Master->setObjectName(QStringLiteral("Master"));
    Detail->setObjectName(QStringLiteral("Detail"));
    MasterSource().SetDataSet(Master);
    Detail->SetDataSource(&MasterSource());
    DetailSource->SetDataSet(Detail);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->SetDataSource(DetailSource);
    DetailGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so mapping it from the grid itself would shift
    // the menu by the header's height.
    connect(DetailGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &position) { PopupMenu->popup(DetailGrid->viewport()->mapToGlobal(position)); });

    // The key is drawn before DefaultValues runs, so an override can rely on it; a detail without
    // a sequence skips that step.
    FormAction().OnDefaultValues = [this](TDataSet &dataSet) {
        if (&dataSet == Detail && !Detail->Sequence().isEmpty())
            Detail->AssignNextSequence();
        DefaultValues(dataSet);
    };

    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(m_fields);
    layout->addWidget(DetailGrid, 1);
}

TDetailGridForm::~TDetailGridForm() = default;

void TDetailGridForm::DefaultValues(TDataSet &dataSet)
{
    Q_UNUSED(dataSet);
}

TDBEdit *TDetailGridForm::AddMasterEdit(const QString &field, const QString &caption, int maxLength)
{
    auto *edit = new TDBEdit(PanData, &MasterSource(), field, field);
    edit->setMaxLength(maxLength);
    m_fields->addRow(caption, edit);
    return edit;
}

// Hiding the actions and buttons covers the visible ways in; the two hooks also turn down requests
// that reach the record cycle otherwise.
void TDetailGridForm::RefuseMasterInsertDelete()
{
    for (QAction *item : { RecNew, RecDel, MenuInsert, MenuDelete })
        item->setVisible(false);
    ToolNew->hide();
    ToolDelete->hide();
    FormAction().OnInsert = [](bool &result) { result = false; };
    FormAction().BeforeDelete = [](bool &result) { result = false; };
}

// A detail row needs a master row to belong to, so with an empty Master nothing is added.
void TDetailGridForm::MenuNewDetailClick()
{
    if (Master->Active() && !Master->IsEmpty() && Detail->Active())
        Detail->Append();
}

void TDetailGridForm::MenuDeleteDetailClick()
{
    if (Detail->Active() && !Detail->IsEmpty())
        Detail->Delete();
}
