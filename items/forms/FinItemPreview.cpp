/*
 * Shows the movements of one item over a period in a read-only grid. The constructor sets the
 * statement and leaves the columns to a function that takes any statement and grid; ReadPeriod
 * then works out the dates, fills the parameters and reopens the query. ItId must be set before
 * that. A double click opens the record behind the current row through the OpenRecord callback and
 * reads the period again.
 */
#include "FinItemPreview.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>


void PrepareItemStatementGrid(TFIBDataSet &statement, TDBGrid &grid, const QString &descriptionField)
{
    statement.AddField(QStringLiteral("IS_Q"), ftFloat).SetDisplayFormat(QStringLiteral("0.####"));
    // The three sections serve positive, negative and zero values; the last, a lone #, forces no
    // digit, so a zero amount stays blank.
    statement.AddField(QStringLiteral("IS_V"), ftFloat).SetDisplayFormat(QStringLiteral("0.00;-0.00;#"));
    statement.AddField(QStringLiteral("IS_PREMAIN"), ftFloat).SetDisplayFormat(QStringLiteral("0.###"));
    // The grid is the source's parent, so the source is deleted with it.
    auto *source = new TDataSource(&grid);
    source->SetDataSet(&statement);
    grid.SetDataSource(source);
    grid.SetColumns({{QStringLiteral("IS_DATE"), TFinItemPreviewForm::tr("Ημερ/νία"), 75, true},
                     {QStringLiteral("DOC"), TFinItemPreviewForm::tr("Παρασ/κό"), 80, true},
                     {QStringLiteral("IS_KIND"), TFinItemPreviewForm::tr("ΚΚ"), 35, true},
                     {descriptionField, TFinItemPreviewForm::tr("Αιτιολογία"), 170, true},
                     {QStringLiteral("IP_COLOR"), TFinItemPreviewForm::tr("Χρώμα"), 50, true},
                     {QStringLiteral("IP_SIZE"), TFinItemPreviewForm::tr("Μέγεθ"), 45, true},
                     {QStringLiteral("IS_Q"), TFinItemPreviewForm::tr("Ποσότ"), 60, true},
                     {QStringLiteral("IS_V"), TFinItemPreviewForm::tr("Αξία"), 70, true},
                     {QStringLiteral("IS_PREMAIN"), TFinItemPreviewForm::tr("Υπόλοιπο"), 70, true}});
    grid.SetReadOnly(true);
    grid.SetRowSelect(true);
}

TFinItemPreviewForm::TFinItemPreviewForm(QWidget *parent)
    : TPeriodPreviewForm(parent)
{
    setObjectName(QStringLiteral("FinItemPreviewForm"));
    StatementQry->SetSelectSQL(ItemStatementSql::Statement());
    PrepareItemStatementGrid(*StatementQry, *StatementGrid, QStringLiteral("IS_DESC"));
    connect(StatementGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenCurrentRow(); });
}

TFinItemPreviewForm::~TFinItemPreviewForm() = default;

void TFinItemPreviewForm::FormCreate()
{
    TPeriodPreviewForm::FormCreate();
    resize(670, 500);
}

void TFinItemPreviewForm::FormShow()
{
    TPeriodPreviewForm::FormShow();
    // Raised on each showing, after the inherited step, so the next ReadPeriod counts as a first
    // load.
    m_firstLoad = true;
}

void TFinItemPreviewForm::ReadPeriod()
{
    const TDayRange year = ItemStatementSql::FiscalYearDays(DataMod->IBTransaction, MainState().FiscalYearId);
    FindCurrentPeriod(year.First, year.Last);
    StatementQry->Close();
    StatementQry->ParamByName(QStringLiteral("IT_ID")).SetValue(ItId);
    StatementQry->ParamByName(QStringLiteral("FDATE")).SetValue(ItemStatementSql::DayValue(PeriodFirst()));
    StatementQry->ParamByName(QStringLiteral("LDATE")).SetValue(ItemStatementSql::DayValue(PeriodLast()));
    StatementQry->Open();
    const bool first = m_firstLoad;
    // Cleared before the message, so only the first read after a showing can report an empty
    // result.
    m_firstLoad = false;
    if (first && StatementQry->IsEmpty())
        ShowMessageKind(tr("Δεν βρέθηκαν εγγραφές."), QString(), MessageIcon::Information);
}

void TFinItemPreviewForm::OpenCurrentRow()
{
    // A row without a class name has no record to open, and OpenRecord may be unset; both cases
    // end quietly. Reading again after the call picks up changes saved by then.
    const TItemStatementTarget target = ItemStatementSql::RowTarget(*StatementQry, ItId, false);
    if (target.ClassName.isEmpty() || !OpenRecord)
        return;
    OpenRecord(target);
    ReadPeriod();
}
