/*
 * Edits fiscal years as master records with two detail lists of periods, each a dataset wrapped by
 * a TFiscalPeriodList that does the date arithmetic. A change to the year's code or dates runs
 * through YearDataChange to GenerateFiscalPeriods, which brings both lists into line. A period
 * changed in a grid goes instead through the dataset handlers set in SetupPeriods, which check it
 * and then renumber its list. The m_generating flag and the list's Busy keep the two paths apart,
 * so writes made by code do not start further rounds. Construction needs its order: datasets,
 * lists, controls, then the handlers that use them.
 */
#include "FisYear.h"

#include "FiscalPeriodList.h"
#include "FiscalYears.h"
#include "GridAppend.h"


#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/data/EAbort.h>

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A null value becomes an invalid QDate, so callers need a single isValid test for a missing date.
QDate dateField(const TDataSet &dataSet, const char *name)
{
    const QVariant value = dataSet.FieldByName(QLatin1String(name)).Value();
    return value.isNull() ? QDate() : value.toDate();
}

TFIBDataSet *newPeriodDataSet(QObject *parent, int type)
{
    auto *periods = new TFIBDataSet(parent);
    periods->setObjectName(type == TFiscalPeriodList::Accounting ? QStringLiteral("Period1FDS")
                                                                  : QStringLiteral("Period2FDS"));
    // The type is written into the text while the year stays a parameter: type 1 gives "FP_TYPE =
    // 1 ORDER BY FP_DATE1", type 2 gives "FP_TYPE = 2 ORDER BY FP_NO". The list classes walk the
    // rows in this order, so numbering and chaining depend on it.
    periods->SetSelectSQL(QStringLiteral("SELECT * FROM FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_TYPE = %1 ORDER BY %2")
                              .arg(type)
                              .arg(type == TFiscalPeriodList::Accounting ? QStringLiteral("FP_DATE1")
                                                                         : QStringLiteral("FP_NO")));
    periods->SetInsertSQL(QStringLiteral(
        "INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
        "VALUES (:FP_ID, :FY_ID, :FP_TYPE, :FP_NO, :FP_NAME, :FP_DATE1, :FP_DATE2)"));
    // FY_ID and FP_TYPE are left out, so an update cannot move a stored period to another year or
    // to the other list.
    periods->SetModifySQL(QStringLiteral("UPDATE FISCALPERIOD SET FP_NO = :FP_NO, FP_NAME = :FP_NAME, "
                                         "FP_DATE1 = :FP_DATE1, FP_DATE2 = :FP_DATE2 WHERE FP_ID = :OLD_FP_ID"));
    periods->SetDeleteSQL(QStringLiteral("DELETE FROM FISCALPERIOD WHERE FP_ID = :OLD_FP_ID"));
    periods->AddField(QStringLiteral("FP_ID"), ftInteger);
    periods->AddField(QStringLiteral("FY_ID"), ftInteger);
    periods->AddField(QStringLiteral("FP_TYPE"), ftInteger);
    // Number and start follow from a row's place in the list, so the grid may not edit them. The
    // list itself writes them through SetComputedValue.
    periods->AddField(QStringLiteral("FP_NO"), ftInteger).SetReadOnly(true);
    periods->AddField(QStringLiteral("FP_NAME"), ftString, 19);
    periods->AddField(QStringLiteral("FP_DATE1"), ftDate).SetReadOnly(true);
    periods->AddField(QStringLiteral("FP_DATE2"), ftDate);
    return periods;
}

} // namespace

TFiscalYearForm::TFiscalYearForm(QWidget *parent) : T_GenDbForm(parent)
{
    setObjectName(QStringLiteral("FiscalYearForm"));
    setWindowTitle(tr("Περίοδοι Χρήσης"));
    SetFormMode(2);
    SetFormOpenMode(1);

    YearFDS = new TFIBDataSet(this);
    YearFDS->setObjectName(QStringLiteral("YearFDS"));
    YearFDS->SetSelectSQL(QStringLiteral("SELECT * FROM FISCALYEAR /*FLT1*/ ORDER BY /*ORD1*/ FY_DATE1"));
    YearFDS->SetInsertSQL(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                                         "VALUES (:FY_ID, :FY_CODE, :FY_NAME, :FY_DATE1, :FY_DATE2)"));
    YearFDS->SetModifySQL(QStringLiteral("UPDATE FISCALYEAR SET FY_CODE = :FY_CODE, FY_NAME = :FY_NAME, "
                                         "FY_DATE1 = :FY_DATE1, FY_DATE2 = :FY_DATE2 WHERE FY_ID = :OLD_FY_ID"));
    YearFDS->SetDeleteSQL(QStringLiteral("DELETE FROM FISCALYEAR WHERE FY_ID = :OLD_FY_ID"));
    YearFDS->SetNullFilter(QStringLiteral("FY_ID = -1"));
    YearFDS->SetSequence(QStringLiteral("FISCALYEAR_SEQ"));
    YearFDS->SetSequenceField(QStringLiteral("FY_ID"));
    YearFDS->SetSequenceMode(TFIBDataSet::OnPost);
    YearFDS->AddField(QStringLiteral("FY_ID"), ftInteger);
    TField &code = YearFDS->AddField(QStringLiteral("FY_CODE"), ftString, 9);
    code.SetRequired(true);
    code.SetDisplayLabel(tr("Χρήση"));
    TField &name = YearFDS->AddField(QStringLiteral("FY_NAME"), ftString, 29);
    name.SetRequired(true);
    name.SetDisplayLabel(tr("Περιγραφή"));
    TField &date1 = YearFDS->AddField(QStringLiteral("FY_DATE1"), ftDate);
    date1.SetRequired(true);
    date1.SetDisplayLabel(tr("Έναρξη"));
    TField &date2 = YearFDS->AddField(QStringLiteral("FY_DATE2"), ftDate);
    date2.SetRequired(true);
    date2.SetDisplayLabel(tr("Λήξη"));
    MasterSource().SetDataSet(YearFDS);

    Period1FDS = newPeriodDataSet(this, TFiscalPeriodList::Accounting);
    Period2FDS = newPeriodDataSet(this, TFiscalPeriodList::Commercial);
    // The periods hang on the year: the master source supplies the current year whose FY_ID the
    // select's parameter asks for.
    Period1FDS->SetDataSource(&MasterSource());
    Period2FDS->SetDataSource(&MasterSource());
    Period1Source = new TDataSource(this);
    Period1Source->SetDataSet(Period1FDS);
    Period2Source = new TDataSource(this);
    Period2Source->SetDataSet(Period2FDS);
    // Each list keeps a reference to its dataset, so the dataset must be created first and stay
    // alive as long as the list is used.
    m_months = std::make_unique<TFiscalPeriodList>(*Period1FDS, TFiscalPeriodList::Accounting);
    m_weeks = std::make_unique<TFiscalPeriodList>(*Period2FDS, TFiscalPeriodList::Commercial);

    // SetupPeriods needs Grid1 and Grid2, which exist only after this call.
    BuildControls();
    SetupPeriods(Period1FDS, Period1Source, Grid1, *m_months);
    SetupPeriods(Period2FDS, Period2Source, Grid2, *m_weeks);

    MasterSource().OnDataChange = [this](TField *field) { YearDataChange(field); };
    FormAction().OnDefaultValues = [this](TDataSet &dataSet) { PeriodDefaults(dataSet); };
    // Returning to browse mode renumbers both lists. Besides tidying the rows, this refreshes the
    // count and next start kept in each list, from which SetDefaults fills a period added by hand.
    FormAction().OnRecordChanged = [this](TRecordState mode) {
        if (mode == rsBrowse)
            RenumberBoth();
    };
    FormAction().AfterCacheUpd = [this](int) { RenumberBoth(); };

    RecDel->setVisible(false);
    ToolDelete->hide();
    MenuDelete->setVisible(false);
}

// Defined here because the header only declares TFiscalPeriodList, and the unique_ptr members need
// the complete type to delete their lists.
TFiscalYearForm::~TFiscalYearForm() = default;

void TFiscalYearForm::BuildControls()
{
    MasterGrid->SetColumns({{QStringLiteral("FY_CODE"), tr("Συντ/φία"), 70, true},
                            {QStringLiteral("FY_NAME"), tr("Περιγραφή"), 160, true}});
    EdCode = new TDBEdit(PanData);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->SetDataSource(&MasterSource());
    EdCode->SetDataField(QStringLiteral("FY_CODE"));
    EdName = new TDBEdit(PanData);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdName->SetDataSource(&MasterSource());
    EdName->SetDataField(QStringLiteral("FY_NAME"));
    EdDate1 = new TDBDateEdit(PanData);
    EdDate1->setObjectName(QStringLiteral("EdDate1"));
    EdDate1->SetDataSource(&MasterSource());
    EdDate1->SetDataField(QStringLiteral("FY_DATE1"));
    EdDate2 = new TDBDateEdit(PanData);
    EdDate2->setObjectName(QStringLiteral("EdDate2"));
    EdDate2->SetDataSource(&MasterSource());
    EdDate2->SetDataField(QStringLiteral("FY_DATE2"));

    auto *fields = new QFormLayout;
    fields->addRow(tr("Χρήση"), EdCode);
    fields->addRow(tr("Περιγραφή"), EdName);
    fields->addRow(tr("Έναρξη"), EdDate1);
    fields->addRow(tr("Λήξη"), EdDate2);

    // The grid is a child of its group box and the box a child of PanData, so Qt's parent chain
    // frees them and the caller keeps a plain pointer.
    auto makeGrid = [this](const QString &title, const char *objectName, QHBoxLayout *row) {
        auto *box = new QGroupBox(title, PanData);
        auto *grid = new TDBGrid(box);
        grid->setObjectName(QLatin1String(objectName));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(grid);
        row->addWidget(box);
        return grid;
    };
    auto *grids = new QHBoxLayout;
    Grid1 = makeGrid(tr("Περίοδοι (Λογιστικές)"), "Grid1", grids);
    Grid2 = makeGrid(tr("Περίοδοι (Εμπορικές)"), "Grid2", grids);

    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(fields);
    // The stretch of 1 gives spare height to the grids; the edit fields above keep their natural
    // size.
    layout->addLayout(grids, 1);
}

// Wires one grid, its dataset and its list in the same way for both period types. The handlers
// capture the list by reference, so they may run only while the form still owns it.
void TFiscalYearForm::SetupPeriods(TFIBDataSet *periods, TDataSource *source, TDBGrid *grid, TFiscalPeriodList &list)
{
    grid->SetDataSource(source);
    grid->SetColumns({{QStringLiteral("FP_NO"), tr("α/α"), 40, true},
                      {QStringLiteral("FP_NAME"), tr("Περίοδος"), 120, true},
                      {QStringLiteral("FP_DATE1"), tr("Έναρξη"), 80, true},
                      {QStringLiteral("FP_DATE2"), tr("Λήξη"), 80, true}});
    auto *menu = new QMenu(grid);
    QAction *deleteRow = menu->addAction(tr("Διαγραφή εγγραφής"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the position in viewport coordinates, so it is mapped from
    // the viewport; mapping from the grid would shift the menu by the header and frame.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [menu, grid](const QPoint &position) { menu->popup(grid->viewport()->mapToGlobal(position)); });
    connect(deleteRow, &QAction::triggered, this, [periods] {
        if (periods->Active() && !periods->IsEmpty())
            periods->Delete();
    });

    InstallGridAppend(grid, periods);
    // The check applies to posts made by the user. Rows that Generate or Renumber post are exempt,
    // as they are written one by one while their neighbours still hold old dates.
    periods->BeforePost = [&list](TDataSet &dataSet) {
        if (!list.Busy())
            TFiscalPeriodList::CheckPeriodDates(dataSet);
    };
    // Unlike the neighbouring handlers this one does not ask Busy, so it also guards an accounting
    // period that Generate wants to drop. Its EAbort then leaves Generate and passes through
    // GenerateFiscalPeriods.
    periods->BeforeDelete = [this, &list](TDataSet &) { PeriodBeforeDelete(list); };
    periods->AfterPost = [this, &list, grid](TDataSet &) {
        if (list.Busy() || m_generating)
            return;
        RenumberFiscalPeriods(list);
        // RecNo counts from 1 and model rows from 0, so record 3 is row 2; qMax holds an empty
        // list's 0 at row 0 instead of -1.
        grid->setCurrentIndex(grid->model()->index(qMax(0, list.Periods().RecNo() - 1), 1));
    };
    // Renumbering closes the gap a deleted period leaves, because the next one takes over its
    // start: with February deleted, March runs from 1 February to 31 March.
    periods->AfterDelete = [this, &list](TDataSet &) {
        if (!list.Busy() && !m_generating)
            RenumberFiscalPeriods(list);
    };
}

void TFiscalYearForm::ApplyUserRights()
{
    T_GenDbForm::ApplyUserRights();
    // Comes after the base call so that it has the last word on the action, whatever the
    // operator's rights are.
    RecDel->setEnabled(false);
}

QDate TFiscalYearForm::YearStart() const
{
    return dateField(*YearFDS, "FY_DATE1");
}

// Reacts to single fields only. A call without a field concerns the record as a whole, and an
// emptied field gives nothing to generate from, so both leave the lists alone.
void TFiscalYearForm::YearDataChange(TField *field)
{
    if (!field || field->IsNull() || m_generating)
        return;
    const QString name = field->FieldName();
    if (name == u"FY_CODE") {
        // The dates are proposed before the lists are generated below, since generation does
        // nothing without both.
        SetNextYearDates();
    } else if (name != u"FY_DATE1" && name != u"FY_DATE2") {
        return;
    }
    GenerateFiscalPeriods(*m_months);
    GenerateFiscalPeriods(*m_weeks);
}

void TFiscalYearForm::SetNextYearDates()
{
    QDate date1, date2;
    NextFiscalYearDates(GetWorkingDate().date(), date1, date2);
    // The flag keeps the two date writes from each starting a generation through YearDataChange.
    // The earlier value is put back rather than false, so a caller that had already raised it
    // stays covered.
    const bool generating = m_generating;
    m_generating = true;
    if (YearFDS->FieldByName(QStringLiteral("FY_DATE1")).IsNull())
        YearFDS->FieldByName(QStringLiteral("FY_DATE1")).SetValue(date1);
    if (YearFDS->FieldByName(QStringLiteral("FY_DATE2")).IsNull())
        YearFDS->FieldByName(QStringLiteral("FY_DATE2")).SetValue(date2);
    m_generating = generating;
}

void TFiscalYearForm::GenerateFiscalPeriods(TFiscalPeriodList &list)
{
    const QDate date1 = dateField(*YearFDS, "FY_DATE1");
    const QDate date2 = dateField(*YearFDS, "FY_DATE2");
    // Periods are stored under the year's FY_ID, so a year without a key gets none, nor does one
    // with a missing date.
    if (!date1.isValid() || !date2.isValid() || YearFDS->FieldByName(QStringLiteral("FY_ID")).IsNull())
        return;
    if (!list.Periods().Active())
        return;
    const bool generating = m_generating;
    m_generating = true;
    // Generate can throw, for example when PeriodBeforeDelete refuses a deletion. Without
    // restoring the flag here, later changes to the year would be ignored.
    try {
        list.Generate(date1, date2);
    } catch (...) {
        m_generating = generating;
        throw;
    }
    m_generating = generating;
}

void TFiscalYearForm::RenumberFiscalPeriods(TFiscalPeriodList &list)
{
    if (list.Periods().Active())
        list.Renumber(YearStart());
}

void TFiscalYearForm::RenumberBoth()
{
    RenumberFiscalPeriods(*m_months);
    RenumberFiscalPeriods(*m_weeks);
}

// The handler receives whichever dataset has a new record, so the list is found by comparing
// addresses; a dataset that is neither period list is left untouched.
void TFiscalYearForm::PeriodDefaults(TDataSet &periods)
{
    TFiscalPeriodList *list = &periods == Period1FDS ? m_months.get() : &periods == Period2FDS ? m_weeks.get() : nullptr;
    if (!list)
        return;
    TField &key = periods.FieldByName(QStringLiteral("FP_ID"));
    // A key already present is kept; otherwise the next FISCALPERIOD_SEQ value is drawn, which
    // needs the data module.
    if (key.IsNull() && DataMod)
        key.SetValue(fb::GeneratorValue(DataMod->IBTransaction, QStringLiteral("FISCALPERIOD_SEQ")));
    list->SetDefaults();
}

// Runs before the row is gone, so throwing keeps it. Only accounting periods are tested for
// inventory rows; commercial weeks are deleted without this check.
void TFiscalYearForm::PeriodBeforeDelete(TFiscalPeriodList &list)
{
    if (list.Type() != TFiscalPeriodList::Accounting)
        return;
    const TField &key = list.Periods().FieldByName(QStringLiteral("FP_ID"));
    // A row without a key has nothing that could refer to it, so the lookup is skipped.
    if (!key.IsNull() && PeriodHasInventoryRows(key.AsInteger())) {
        ShowMessageKind(tr("Περιέχονται κινήσεις απογραφής στην περίοδο\r\nΔεν διαγράφεται"), QString(), MessageIcon::Warning);
        throw EAbort();
    }
}
