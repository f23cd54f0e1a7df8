/*
 * Sets up what a report window needs to run and turns the chosen criteria into a filter on its
 * select text. Both data sets share one transaction that ends in a rollback. The AddPrm methods
 * collect conditions in PrmCondition, CombinedCondition joins them with FilterCondition, and
 * ApplyConditions puts the result into the data set behind ReportSrc. ResetReportSource closes
 * that data set and takes the filter off again.
 */
#include "ReportFormBase.h"

#include <framework/recordforms/FilterForm.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/text/textparsers.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

// The data sets, data sources and criteria window have this window as parent and are freed with
// it, while the transaction belongs to a unique_ptr member. Without DataMod the transaction is
// created with no database.
TReportFormBase::TReportFormBase(QWidget *parent)
    : T_BForm(parent)
    , ExecDialog([](QDialog &dialog) { return dialog.exec(); })
    , IBTransaction1(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
    , ReportPrmFDS(new TFIBDataSet(this))
    , ReportPrmSrc(new TDataSource(this))
    , ReportFDS(new TFIBDataSet(this))
    , ReportSrc(new TDataSource(this))
    , PanelParams(new QWidget(PanMain))
    , TitleLabel(new QLabel(tr("Τίτλος"), PanMain))
    , TitleEdit(new QLineEdit(PanMain))
    , FilterForm(new T_FilterForm(this))
    , MainLayout(new QVBoxLayout(PanMain))
{
    // Read committed, record versions, wait; nothing a report does is ever written.
    IBTransaction1->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    IBTransaction1->setDefaultAction(fb::Transaction::EndAction::Rollback);
    ReportPrmFDS->SetName(QStringLiteral("ReportPrmFDS"));
    ReportPrmFDS->SetTransaction(IBTransaction1.get());
    ReportPrmFDS->SetSelectSQL(QStringLiteral("SELECT * FROM DUAL"));
    ReportPrmSrc->SetDataSet(ReportPrmFDS);
    ReportFDS->SetName(QStringLiteral("ReportFDS"));
    ReportFDS->SetTransaction(IBTransaction1.get());
    // Runs reach their data through ReportSrc, so giving it another data set redirects them
    // without touching ReportFDS.
    ReportSrc->SetDataSet(ReportFDS);
    PanelParams->setObjectName(QStringLiteral("PanelParams"));
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setMinimumWidth(320);
    FilterForm->setWindowTitle(tr("Κριτήρια Επιλογής Εγγραφών"));

    auto *title = new QHBoxLayout;
    title->addWidget(TitleLabel);
    // The stretch factor gives the spare width to the edit field.
    title->addWidget(TitleEdit, 1);
    MainLayout->addWidget(PanelParams);
    MainLayout->addLayout(title);
}

// findChildren searches all levels, so data sets that a derived window parented to this one are
// closed as well.
TReportFormBase::~TReportFormBase()
{
    // The data sets are freed after this transaction: they must let go of it first.
    for (TFIBDataSet *data : findChildren<TFIBDataSet *>())
        data->Close();
    if (IBTransaction1->isActive())
        IBTransaction1->rollback();
}

int TReportFormBase::ReportType() const
{
    // A window without a Tag property gives 0.
    return property("Tag").toInt();
}

TDataSet *TReportFormBase::ReportSource() const
{
    return ReportSrc->DataSet();
}

void TReportFormBase::AddPrmCondition(const QString &condition)
{
    AddCondition(PrmCondition, condition);
}

void TReportFormBase::AddPrmRange(const QString &fromValue, const QString &toValue, const QString &column)
{
    AddRangeCondition(PrmCondition, fromValue, toValue, column);
}

void TReportFormBase::AddPrmDateRange(const QString &column, const QDate &fromDate, const QDate &toDate)
{
    AddDateRangeCondition(PrmCondition, column, fromDate, toDate);
}

bool TReportFormBase::NextToken(int &position, const QString &text, QString &token)
{
    // Turns the 1-based position into an index and back: position 1 reads from index 0, and if the
    // parser stops at index 2 the caller gets 3. Positions below 1 start at the beginning.
    qsizetype pos = std::max(0, position - 1);
    const bool found = NextCsvToken(pos, text, token, u',');
    position = int(pos) + 1;
    return found;
}

QString TReportFormBase::CombinedCondition() const
{
    // Works on a copy, so both members stay as they are. If only one has text it is returned
    // alone, and if both are blank the result is empty, which ApplyConditions takes as no filter.
    QString condition = FilterCondition.trimmed();
    if (!PrmCondition.trimmed().isEmpty()) {
        if (condition.isEmpty())
            condition = PrmCondition.trimmed();
        else
            AddCondition(condition, PrmCondition.trimmed());
    }
    return condition.trimmed();
}

void TReportFormBase::FormCreate()
{
    T_BForm::FormCreate();
    // A title set before this point is kept.
    if (TitleEdit->text().isEmpty())
        TitleEdit->setText(windowTitle());
}

void TReportFormBase::ResetReportSource()
{
    TDataSet *source = ReportSource();
    if (source)
        source->Close();
    // The cast gives null for a missing source or another kind of data set, which is then only
    // closed.
    if (auto *fib = qobject_cast<TFIBDataSet *>(source))
        fib->SetFiltersOn(false);
}

void TReportFormBase::ApplyConditions()
{
    auto *fib = qobject_cast<TFIBDataSet *>(ReportSource());
    if (!fib)
        return;
    const QString condition = CombinedCondition();
    // Filters go off before the text is read. Otherwise the condition of the previous run would
    // become part of the base text and conditions would pile up.
    fib->SetFiltersOn(false);
    fib->SetBaseSQL(fib->SelectSQL());
    // Filters stay off here, so the report runs on its whole source.
    if (condition.isEmpty())
        return;
    fib->SetFilter(condition);
    fib->SetFiltersOn(true);
}
