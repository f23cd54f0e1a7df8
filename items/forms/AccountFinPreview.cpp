/*
 * Shows an account's statement in a read-only grid and opens the document behind a row. The
 * constructor prepares the query and columns, FormCreate fetches the fiscal year's bounds, and
 * ReadPeriod settles the period from them and reruns the query. AccId and CreditSign are read on
 * every ReadPeriod, so they must be set before it.
 */
#include "AccountFinPreview.h"

#include <items/parties/AccountFinance.h>
#include <items/parties/AccountSql.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <framework/recordforms/GenDbForm.h>


bool OpenStatementDocument(TDataSet &statement)
{
    if (!statement.Active() || statement.IsEmpty())
        return false;
    const QVariant rcId = statement.FieldByName(QStringLiteral("RC_ID")).Value();
    // Checked before toInt(), which would turn a null into 0 and search for a document with that
    // id.
    if (rcId.isNull())
        return false;
    const TStatementDocForm target = StatementDocForm(statement.FieldByName(QStringLiteral("DK_TYPE")).Value());
    // An empty class name means this DK_TYPE has no window to open.
    if (target.ClassName.isEmpty())
        return false;
    return OpenRecordWindowModal(
        target.ClassName,
        DocumentRecordCondition(statement.FieldByName(QStringLiteral("RC_POS")).AsInteger(), rcId.toInt()),
        target.RightId);
}

TFinAccPreviewForm::TFinAccPreviewForm(QWidget *parent)
    : TPeriodPreviewForm(parent)
{
    setObjectName(QStringLiteral("FinAccPreviewForm"));
    StatementQry->SetSelectSQL(AccountSql::Statement());
    // The format's sections are for positive, negative and zero amounts: -5 shows as -5.00, and
    // zero as 0.00.
    for (const char *name : {"ACC_DEBIT", "ACC_CREDIT", "ACC_PREMAIN"})
        StatementQry->AddField(QLatin1String(name), ftFloat).SetDisplayFormat(QStringLiteral("0.00;-0.00;0.00"));
    auto *source = new TDataSource(this);
    source->SetDataSet(StatementQry);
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
    connect(StatementGrid, &QAbstractItemView::doubleClicked, this, [this] {
        // The modal window may have changed the document, so the statement is read again once it
        // returns true.
        if (OpenStatementDocument(*StatementQry))
            ReadPeriod();
    });
}

TFinAccPreviewForm::~TFinAccPreviewForm() = default;

void TFinAccPreviewForm::FormCreate()
{
    TPeriodPreviewForm::FormCreate();
    resize(640, 400);
    TFiscalYearRec year;
    // The year follows the working date and is looked up only here; ReadPeriod reuses the stored
    // bounds.
    GetFiscalYear(year, GetWorkingDate());
    m_yearFirst = year.FY_DATE1.date();
    m_yearLast = year.FY_DATE2.date();
}

void TFinAccPreviewForm::ReadPeriod()
{
    FindCurrentPeriod(m_yearFirst, m_yearLast);
    StatementQry->Close();
    StatementQry->ParamByName(QStringLiteral("ACC_ID")).SetValue(AccId);
    // An invalid bound is passed as an empty QVariant, not as an invalid QDate; LDATE works the
    // same way.
    StatementQry->ParamByName(QStringLiteral("FDATE")).SetValue(PeriodFirst().isValid() ? QVariant(PeriodFirst()) : QVariant());
    StatementQry->ParamByName(QStringLiteral("LDATE")).SetValue(PeriodLast().isValid() ? QVariant(PeriodLast()) : QVariant());
    StatementQry->ParamByName(QStringLiteral("FLAG")).SetValue(CreditSign);
    StatementQry->Open();
}
