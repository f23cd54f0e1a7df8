/*
 * Drives a report window from its criteria to the printed result. FormCreate opens the parameter
 * row, fills the sort and group pickers and keeps the report's SQL in BaseSQL. The sort, filter
 * and group buttons only record choices; BtnOKClick applies them, starting from BaseSQL on each
 * run, and OpenAndPrint opens the data and passes it to the printer dialog. Grouping works only if
 * its keys lead the ORDER BY, so they are added before the user's sort keys.
 */
#include "PrintBaseForm.h"

#include "DualListDialog.h"
#include "OrderByPick.h"
#include "SimplePrinterDialog.h"

#include <framework/recordforms/FilterForm.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/db/fberror.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The sort picker tests the same bit, so a field that carries it is missing from both choosers.
constexpr int TagNoPick = 0x08;

// The words of a failure as the server or the data layer gave them.
QString FailureText(const std::exception &error)
{
    if (const auto *database = dynamic_cast<const fb::DatabaseError *>(&error))
        return database->message();
    if (const auto *data = dynamic_cast<const DataSetError *>(&error))
        return data->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// Adds keys after those already there: "... ORDER BY A" with "ORDER BY B" gives "... ORDER BY
// A,B". Without an ORDER BY in sql, keys must bring the words themselves. The search is
// case-sensitive, so they must be in capitals, and the clause must be the last one in sql.
QString AppendOrderBy(const QString &sql, const QString &keys)
{
    if (!sql.contains(u"ORDER BY"))
        return sql + u' ' + keys;
    QString rest = keys.trimmed();
    if (rest.startsWith(u"ORDER BY"))
        rest = rest.mid(8).trimmed();
    return sql + u',' + rest;
}

T_PrintBaseForm::T_PrintBaseForm(QWidget *parent)
    : TReportFormBase(parent)
    , SortButton(new QPushButton(tr("Ταξινόμηση"), PanMain))
    , FilterButton(new QPushButton(tr("Κριτήρια"), PanMain))
    , GroupByButton(new QPushButton(tr("Ομαδοποίηση"), PanMain))
    , OrderByPick(std::make_unique<TOrderByPick>(this))
    , PrinterDialog(new TPrinterDialog(this))
    , GroupByPicker(std::make_unique<TDDualListDialog>())
{
    setObjectName(QStringLiteral("T_PrintBaseForm"));
    SortButton->setObjectName(QStringLiteral("SortButton"));
    FilterButton->setObjectName(QStringLiteral("FilterButton"));
    GroupByButton->setObjectName(QStringLiteral("GroupByButton"));
    // Grouping is off unless the button is shown, as SetPrmValues tests its visibility.
    GroupByButton->hide();
    PanelTool->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SortButton);
    buttons->addWidget(FilterButton);
    buttons->addWidget(GroupByButton);
    buttons->addStretch();
    MainLayout->addLayout(buttons);
    MainLayout->addStretch();
    BtnCancel->hide();
    connect(BtnOK, &QPushButton::clicked, this, &T_PrintBaseForm::BtnOKClick);
    connect(SortButton, &QPushButton::clicked, this, &T_PrintBaseForm::SortButtonClick);
    connect(FilterButton, &QPushButton::clicked, this, &T_PrintBaseForm::FilterButtonClick);
    connect(GroupByButton, &QPushButton::clicked, this, &T_PrintBaseForm::GroupByButtonClick);
    GroupByPicker->Title = tr("Επιλογή Ομαδοποίησης");
    GroupByPicker->Label1Caption = tr("Διαθέσιμα Πεδία :");
    GroupByPicker->Label2Caption = tr("Σειρά Ομαδοποίησης :");
    GroupByPicker->OkBtnCaption = tr("Αποδοχή");
    GroupByPicker->CancelBtnCaption = tr("&Ακύρωση");
    GroupByPicker->ShowHelp = false;
}

// Defaulted here because the unique_ptr members need TOrderByPick and TDDualListDialog as complete
// types when they are destroyed.
T_PrintBaseForm::~T_PrintBaseForm() = default;

void T_PrintBaseForm::FormCreate()
{
    // Sets D to itself, so the statement changes no value; it is in place before Edit() is called
    // below.
    if (ReportPrmFDS->ModifySQL().isEmpty())
        ReportPrmFDS->SetModifySQL(QStringLiteral("UPDATE DUAL SET D=D WHERE D=:OLD_D"));
    TReportFormBase::FormCreate();
    if (ReportSource())
        ReportSource()->Close();
    ReportPrmFDS->Open();
    ReportPrmFDS->Edit();
    if (ReportSource())
        FilterForm->AddDataSetFields(*ReportSource());
    OrderByPick->SetDataSet(ReportSource());
    // Builds the default order at once, so OK sorts by the preselected keys even if the sort
    // dialog is never opened.
    OrderByPick->Execute(true);
    // Each run restarts from this copy, so a later change to the SelectSQL of ReportFDS is lost at
    // the next OK unless BaseSQL is changed too.
    BaseSQL = ReportFDS->SelectSQL();
    GroupByPicker->List1.clear();
    for (const TField *field : ReportFDS->Fields())
        if (field->Visible() && !(field->Tag() & TagNoPick))
            GroupByPicker->List1.append(field->DisplayName());
}

void T_PrintBaseForm::SetGroupField(TField *field, int level)
{
    PrinterDialog->SetGroupField(field, level);
}

void T_PrintBaseForm::SetGroupOptions(int level, bool newPage, const QString &totalCaption, bool noTotals)
{
    PrinterDialog->SetGroupOptions(level, newPage, totalCaption, noTotals);
}

void T_PrintBaseForm::AddOrderBy(const QString &text)
{
    auto *fib = qobject_cast<TFIBDataSet *>(ReportSource());
    if (!fib || text.trimmed().isEmpty())
        return;
    // The parameter values are put back after the change of text, so those set earlier still hold
    // when the query opens.
    const auto saved = fib->Params().Save();
    fib->SetSelectSQL(AppendOrderBy(fib->SelectSQL(), text));
    fib->Params().Restore(saved);
}

void T_PrintBaseForm::SetPrmValues()
{
    if (!GroupByButton->isVisible())
        return;
    // Level 1 is the outermost group and its key is added first. With groups CITY, NAME and a user
    // sort on DAY, a text without its own order ends in ORDER BY CITY,NAME,DAY.
    for (int level = 1; level <= GroupFields.size() && level <= 4; ++level) {
        const QString &name = GroupFields.at(level - 1);
        SetGroupField(ReportSource() ? ReportSource()->FindField(name) : nullptr, level);
        AddOrderBy(u"ORDER BY " + name);
    }
}

void T_PrintBaseForm::BtnOKClick()
{
    // SetPrmValues registers the groups anew, so those of the previous run have to go first.
    PrinterDialog->ClearGroups();
    ResetReportSource();
    PrmCondition.clear();
    // A second run starts again from the window's own text: nothing accumulates.
    if (!BaseSQL.isEmpty()) {
        ReportFDS->SetFiltersOn(false);
        ReportFDS->SetSelectSQL(BaseSQL);
    }
    SetPrmValues();
    ApplyConditions();
    Condition = CombinedCondition();
    if (!OrderByPick->OrderByText.isEmpty())
        AddOrderBy(OrderByPick->OrderByText);
    PrepareReportData();
    OpenAndPrint();
    // Reached also when the query failed to open or found nothing, since OpenAndPrint reports both
    // itself and returns.
    AfterReport();
}

void T_PrintBaseForm::OpenAndPrint()
{
    TDataSet *data = ReportSource();
    if (!data)
        return;
    // The text is kept outside the block so that the cursor guard is gone before a message box
    // opens.
    QString failure;
    {
        TCursorGuard hourglass;
        try {
            if (auto *fib = qobject_cast<TFIBDataSet *>(data))
                fib->FillSessionParams(MainState().ComId, GetPCName());
            data->Open();
        } catch (const std::exception &error) {
            failure = FailureText(error);
        }
    }
    // A query that failed is told with the server's words; only a real empty result is "no records".
    if (!failure.isEmpty()) {
        ShowMessageKind(failure, QString(), MessageIcon::Warning);
        return;
    }
    if (!data->Active() || data->IsEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν Εγγραφές..."), QString(), MessageIcon::Information);
        return;
    }
    AfterOpenReport();
    PrinterDialog->SetDataSet(data);
    PrinterDialog->Title = TitleEdit->text();
    PrinterDialog->SubTitle = SubTitle;
    // The data set stays open while the dialog works on it and is closed only afterwards.
    ExecDialog(*PrinterDialog);
    data->Close();
}

void T_PrintBaseForm::SortButtonClick()
{
    OrderByPick->Execute(false);
}

void T_PrintBaseForm::FilterButtonClick()
{
    // Leaving the filter window any other way keeps the condition of the last accepted one.
    if (ExecDialog(*FilterForm) == mrOk)
        FilterCondition = FilterForm->Condition();
}

void T_PrintBaseForm::GroupByButtonClick()
{
    // The result can be ignored: Cancel leaves List2 as it was, so the loop rebuilds the same
    // GroupFields.
    GroupByPicker->Execute(this);
    GroupFields.clear();
    for (const QString &label : std::as_const(GroupByPicker->List2)) {
        // SetPrmValues handles four levels, so further choices are dropped here.
        if (GroupFields.size() >= 4)
            break;
        for (const TField *field : ReportFDS->Fields()) {
            // The picker returns display names only, and the first field with that name wins, so
            // the names offered should be distinct.
            if (field->DisplayName() == label) {
                GroupFields.append(field->FieldName());
                break;
            }
        }
    }
}
