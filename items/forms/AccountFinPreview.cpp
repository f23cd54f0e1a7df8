#include "AccountFinPreview.h"

#include <items/parties/AccountFinance.h>
#include <items/parties/AccountSql.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/DataMod.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <shell/recordforms/GenDbForm.h>
#include <shell/recordforms/ProjClss.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

bool OpenStatementDocument(TDataSet &statement)
{
    if (!statement.Active() || statement.IsEmpty())
        return false;
    const QVariant rcId = statement.FieldByName(QStringLiteral("RC_ID")).Value();
    if (rcId.isNull())
        return false;
    const TStatementDocForm target = StatementDocForm(statement.FieldByName(QStringLiteral("DK_TYPE")).Value());
    if (target.ClassName.isEmpty())
        return false;
    QWidget *window = FormRegistry().Create(target.ClassName);
    auto *document = qobject_cast<T_GenDbForm *>(window);
    if (!document) {
        delete window;
        return false;
    }
    document->ShowRecordModalAs(QStringLiteral("DOC.RC_POS = %1 AND DOC.RC_ID = %2")
                                    .arg(statement.FieldByName(QStringLiteral("RC_POS")).AsInteger())
                                    .arg(rcId.toInt()),
                                target.RightId);
    return true;
}

TFinAccPreviewForm::TFinAccPreviewForm(QWidget *parent) : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("FinAccPreviewForm"));
    StatementQry = new TFIBDataSet(this);
    StatementQry->setObjectName(QStringLiteral("StatementQry"));
    StatementQry->SetSelectSQL(AccountSql::Statement());
    for (const char *name : {"ACC_DEBIT", "ACC_CREDIT", "ACC_PREMAIN"})
        StatementQry->AddField(QLatin1String(name), ftFloat).SetDisplayFormat(QStringLiteral("0.00;-0.00;0.00"));
    auto *source = new TDataSource(this);
    source->SetDataSet(StatementQry);

    auto *layout = new QVBoxLayout(PanClient);
    StatementGrid = new TDBGrid(PanClient);
    StatementGrid->setObjectName(QStringLiteral("StatementGrid"));
    StatementGrid->SetDataSource(source);
    StatementGrid->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερ/νία"), 80, true},
                               {QStringLiteral("DOC"), tr("Παρασ/κό"), 90, true},
                               {QStringLiteral("RC_KIND"), tr("KK"), 40, true},
                               {QStringLiteral("RC_DESC"), tr("Αιτιολογία"), 180, true},
                               {QStringLiteral("ACC_DEBIT"), tr("Χρέωση"), 80, true},
                               {QStringLiteral("ACC_CREDIT"), tr("Πίστωση"), 80, true},
                               {QStringLiteral("ACC_PREMAIN"), tr("Υπόλοιπο"), 80, true}});
    StatementGrid->SetReadOnly(true);
    StatementGrid->SetRowSelect(true);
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
    connect(StatementGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OpenStatementDocument(*StatementQry))
            ReadPeriod();
    });
}

TFinAccPreviewForm::~TFinAccPreviewForm() = default;

void TFinAccPreviewForm::FormCreate()
{
    T_ModalForm::FormCreate();
    resize(640, 400);
    m_maxFpNo = MaxPeriodNo(DataMod->IBTransaction, FpType);
    TFiscalYearRec year;
    GetFiscalYear(year, GetWorkingDate());
    m_yearFirst = year.FY_DATE1.date();
    m_yearLast = year.FY_DATE2.date();
}

void TFinAccPreviewForm::FormActivate()
{
    T_ModalForm::FormActivate();
    ReadPeriod();
}

void TFinAccPreviewForm::ReadPeriod()
{
    const TPeriodRange period = FindPeriod(DataMod->IBTransaction, FpNo, FpType, m_yearFirst, m_yearLast);
    m_first = period.First;
    m_last = period.Last;
    StatementQry->Close();
    StatementQry->ParamByName(QStringLiteral("ACC_ID")).SetValue(AccId);
    StatementQry->ParamByName(QStringLiteral("FDATE")).SetValue(period.Found ? QVariant(m_first) : QVariant());
    StatementQry->ParamByName(QStringLiteral("LDATE")).SetValue(period.Found ? QVariant(m_last) : QVariant());
    StatementQry->ParamByName(QStringLiteral("FLAG")).SetValue(CreditSign);
    StatementQry->Open();
    setWindowTitle(tr("Καρτέλα από ") + m_first.toString(QStringLiteral("dd/MM/yyyy")) + tr(" έως ") +
                   m_last.toString(QStringLiteral("dd/MM/yyyy")));
}

void TFinAccPreviewForm::Step(int delta)
{
    FpNo += delta;
    ReadPeriod();
    PriorBtn->setEnabled(FpNo > 1);
    NextBtn->setEnabled(FpNo < m_maxFpNo);
}

void TFinAccPreviewForm::PriorPeriod()
{
    if (FpNo >= 2)
        Step(-1);
}

void TFinAccPreviewForm::NextPeriod()
{
    if (FpNo < m_maxFpNo)
        Step(1);
}

bool TFinAccPreviewForm::FormKeyDown(QKeyEvent *event)
{
    if (!StatementGrid->hasFocus() && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        if (event->key() == Qt::Key_PageUp)
            PriorPeriod();
        else
            NextPeriod();
        return true;
    }
    return T_ModalForm::FormKeyDown(event);
}
