/*
 * Builds the window around a dataset, a grid and two step buttons, and moves FpNo through the
 * periods. Activation and each step lead to ReadPeriod, where a derived window can call
 * FindCurrentPeriod to set the dates, the caption and the highest period number that limits the
 * steps.
 */
#include "PeriodPreviewForm.h"

#include <items/parties/AccountFinance.h>

#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TPeriodPreviewForm::TPeriodPreviewForm(QWidget *parent)
    : T_ModalForm(parent)
{
    StatementQry = new TFIBDataSet(this);
    StatementQry->setObjectName(QStringLiteral("StatementQry"));
    auto *layout = new QVBoxLayout(PanClient);
    StatementGrid = new TDBGrid(PanClient);
    StatementGrid->setObjectName(QStringLiteral("StatementGrid"));
    layout->addWidget(StatementGrid);
    auto *steps = new QHBoxLayout;
    PriorBtn = new QPushButton(tr("Προηγούμενη Εγγραφή"), PanClient);
    NextBtn = new QPushButton(tr("Επόμενη Εγγραφή"), PanClient);
    steps->addWidget(PriorBtn);
    steps->addWidget(NextBtn);
    steps->addStretch();
    layout->addLayout(steps);
    BtnCancel->hide();
    connect(PriorBtn, &QPushButton::clicked, this, [this] { PriorPeriod(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextPeriod(); });
}

TPeriodPreviewForm::~TPeriodPreviewForm() = default;

void TPeriodPreviewForm::FormActivate()
{
    T_ModalForm::FormActivate();
    ReadPeriod();
}

void TPeriodPreviewForm::FindCurrentPeriod(const QDate &yearFirst, const QDate &yearLast)
{
    // The upper limit is looked up again with every call, so NextPeriod follows the periods as
    // they now stand in the database.
    m_maxFpNo = MaxPeriodNo(DataMod->IBTransaction, FpType);
    const TPeriodRange period = FindPeriod(DataMod->IBTransaction, FpNo, FpType, yearFirst, yearLast);
    m_first = period.First;
    m_last = period.Last;
    setWindowTitle(tr("Καρτέλα από ") + DateToStr(m_first) + tr(" έως ") + DateToStr(m_last));
}

void TPeriodPreviewForm::Step(int delta)
{
    // FpNo moves first because ReadPeriod reads the period it names. The buttons are set last
    // because reading may renew m_maxFpNo: at period 12 of 12 only the prior button stays enabled.
    FpNo += delta;
    ReadPeriod();
    PriorBtn->setEnabled(FpNo > 1);
    NextBtn->setEnabled(FpNo < m_maxFpNo);
}

void TPeriodPreviewForm::PriorPeriod()
{
    // The limit is tested here as well as on the button, since Page Up calls this directly.
    if (FpNo > 1)
        Step(-1);
}

void TPeriodPreviewForm::NextPeriod()
{
    if (FpNo < m_maxFpNo)
        Step(1);
}

bool TPeriodPreviewForm::FormKeyDown(QKeyEvent *event)
{
    if (!StatementGrid->hasFocus() && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        if (event->key() == Qt::Key_PageUp)
            PriorPeriod();
        else
            NextPeriod();
        // The key counts as handled even at the first or last period, where no step is made.
        return true;
    }
    return T_ModalForm::FormKeyDown(event);
}
