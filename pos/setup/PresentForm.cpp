/*
 * Edits the PRESENT rows through fields bound to the dataset, apart from the summary label and the
 * PR_REFUSED box. ShowRule is where the parts meet: it reads the current row, writes the summary
 * and shows the optional fields that the chosen mode uses. It runs when the form is created, when
 * a record is loaded and on the data source's change and scroll signals. The pick lists belong to
 * m_lists and are opened before the inherited start-up.
 */
#include "PresentForm.h"

#include "PosSetupControls.h"
#include "PromotionControls.h"
#include "PromotionRules.h"

#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TPresentForm::TPresentForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PresentFDS(new TFIBDataSet(this))
    , LblSummary(new QLabel(PanData))
    , LblValue(new QLabel(tr("Αξία"), PanData))
    , LblComment(new QLabel(tr("Κείμενο"), PanData))
    , ChkRefused(new QCheckBox(tr("Δυνατότητα κράτησης των πόντων για "), PanData))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("PresentForm"));
    setWindowTitle(tr("Παροχές Επαναληπτικής Παρουσίας"));
    PresentFDS->setObjectName(QStringLiteral("PresentFDS"));
    // No WHERE stands before the FLT1 mark, so a condition put there needs a WHERE with it. The
    // presents that end last come first.
    PresentFDS->SetSelectSQL(QStringLiteral("SELECT PR.* FROM PRESENT PR /*FLT1*/ ORDER BY /*ORD1*/ PR.PR_DATE2 DESC"));
    SetTableStatements(*PresentFDS, QStringLiteral("PRESENT"), QStringLiteral("PR_ID"),
                       {QStringLiteral("PR_CODE"), QStringLiteral("PR_DESC"), QStringLiteral("PR_DATE1"),
                        QStringLiteral("PR_DATE2"), QStringLiteral("PR_TYPE"), QStringLiteral("PR_MODE"),
                        QStringLiteral("PR_VALUE"), QStringLiteral("PR_DATA"), QStringLiteral("PR_REFUSED"),
                        QStringLiteral("PR_REQUEST"), QStringLiteral("PR_COMMENT")},
                       QStringLiteral("PRESENT_SEQ"));
    PresentFDS->SetNullFilter(QStringLiteral("PR.PR_ID = -1"));
    PresentFDS->AddField(QStringLiteral("PR_ID"), ftInteger).SetVisible(false);
    PresentFDS->AddField(QStringLiteral("PR_CODE"), ftString, 5).SetRequired(true);
    PresentFDS->FieldByName(QStringLiteral("PR_CODE")).SetDisplayLabel(tr("Κωδικός"));
    PresentFDS->AddField(QStringLiteral("PR_DESC"), ftString, 29).SetRequired(true);
    PresentFDS->FieldByName(QStringLiteral("PR_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    PresentFDS->AddField(QStringLiteral("PR_DATE1"), ftDate);
    PresentFDS->AddField(QStringLiteral("PR_DATE2"), ftDate);
    PresentFDS->AddField(QStringLiteral("PR_TYPE"), ftInteger).SetRequired(true);
    PresentFDS->FieldByName(QStringLiteral("PR_TYPE")).SetDisplayLabel(tr("Τύπος"));
    PresentFDS->AddField(QStringLiteral("PR_MODE"), ftInteger).SetRequired(true);
    PresentFDS->FieldByName(QStringLiteral("PR_MODE")).SetDisplayLabel(tr("Λογική"));
    PresentFDS->AddField(QStringLiteral("PR_VALUE"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    PresentFDS->AddField(QStringLiteral("PR_DATA"), ftFloat).SetDisplayFormat(QStringLiteral("0.##"));
    PresentFDS->AddField(QStringLiteral("PR_REFUSED"), ftString, 1).SetVisible(false);
    PresentFDS->AddField(QStringLiteral("PR_REQUEST"), ftString, 1).SetVisible(false);
    PresentFDS->AddField(QStringLiteral("PR_COMMENT"), ftMemo);
    PresentFDS->Loaded();
    MasterSource().SetDataSet(PresentFDS);
    MasterGrid->SetColumns({{QStringLiteral("PR_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("PR_DESC"), tr("Περιγραφή"), 200, true}});
    GreyRulesNotValidToday(*MasterGrid, *PresentFDS, QStringLiteral("PR_DATE1"), QStringLiteral("PR_DATE2"));

    TDataSource &source = MasterSource();
    TDataSource *types = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("TypeLDS"), {QStringLiteral("1=") + tr("Συλλογή Πόντων (1)"),
                                                         QStringLiteral("2=") + tr("Συλλογή Πόντων (2)")}));
    // The number before "=" is the Key stored in the column, the rest is the text shown. ShowRule
    // tests the mode numbers and PresentSummary receives them, so they cannot be renumbered here
    // alone.
    TDataSource *modes = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("ModeLDS"),
                             {QStringLiteral("1=") + tr("Έκδοση Κουπονιού Δώρου"),
                              QStringLiteral("2=") + tr("Χρηματική έκπτωση στην τρέχουσα απόδειξη"),
                              QStringLiteral("3=") + tr("Ποσοστιαία έκπτωση στην τρέχουσα απόδειξη")}));
    CbType = BoundPick(source, QStringLiteral("PR_TYPE"), types, QStringLiteral("Key"), QStringLiteral("Value"), PanData);
    CbType->setObjectName(QStringLiteral("CbType"));
    CbMode = BoundPick(source, QStringLiteral("PR_MODE"), modes, QStringLiteral("Key"), QStringLiteral("Value"), PanData);
    CbMode->setObjectName(QStringLiteral("CbMode"));
    EdValue = BoundEdit(source, QStringLiteral("PR_VALUE"), PanData);
    MemComment = BoundControl<TDBMemo>(source, QStringLiteral("PR_COMMENT"), PanData);
    MemComment->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemComment->setMinimumHeight(80);
    ChkRefused->setObjectName(QStringLiteral("ChkRefused"));
    // The box stays hidden but still carries PR_REFUSED from LoadParams to SaveParams, so saving a
    // record gives back the "T" it came with.
    ChkRefused->hide();
    SummaryLabel(*LblSummary);

    QHBoxLayout *dates = DateRangeRow(source, QStringLiteral("PR_DATE1"), QStringLiteral("PR_DATE2"), PanData);
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), BoundEdit(source, QStringLiteral("PR_CODE"), PanData));
    form->addRow(tr("Περιγραφή"), BoundEdit(source, QStringLiteral("PR_DESC"), PanData));
    form->addRow(tr("Διάρκεια"), dates);
    form->addRow(tr("Τύπος"), CbType);
    form->addRow(tr("Λογική"), CbMode);
    form->addRow(tr("Δεδομένα"), BoundEdit(source, QStringLiteral("PR_DATA"), PanData));
    // The label is passed as a widget and not as a text, so that ShowRule can hide it together
    // with its field.
    form->addRow(LblValue, EdValue);
    form->addRow(tr("Τύπος / Λογική"), LblSummary);
    form->addRow(LblComment, MemComment);
    form->addRow(QString(), ChkRefused);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    // Connected only now, when the controls ShowRule touches exist; EdValue and MemComment are
    // made in the body above and hold no valid pointer before that.
    connect(&source, &TDataSource::recordChanged, this, [this] { ShowRule(); });
    connect(&source, &TDataSource::dataSetScrolled, this, [this] { ShowRule(); });
    // A new row starts with "F" rather than null, one of the two values SaveParams writes.
    OnNewRowOf(FormAction(), PresentFDS, [](TDataSet &row) {
        row.FieldByName(QStringLiteral("PR_REFUSED")).SetAsString(QStringLiteral("F"));
    });
    resize(720, 460);
}

// Defined here because the header only declares TFormLists, and unique_ptr needs the complete type
// to delete it.
TPresentForm::~TPresentForm() = default;

void TPresentForm::FormCreate()
{
    // The type and mode picks take their texts from these lists, so they are opened before the
    // inherited FormCreate runs. The closing ShowRule also covers an empty table, where both
    // optional fields have to be hidden.
    m_lists->OpenAll();
    T_DualParamForm::FormCreate();
    ShowRule();
}

void TPresentForm::ShowRule()
{
    // A closed dataset is not read. The insert state is tested on its own so that the first row
    // being entered in an empty table already drives the form.
    const bool row = PresentFDS->Active() && (PresentFDS->State() == dsInsert || !PresentFDS->IsEmpty());
    // Mode 0 stands for no row and matches none of the tests below, so both optional fields go
    // away.
    const int mode = row ? PresentFDS->FieldByName(QStringLiteral("PR_MODE")).AsInteger() : 0;
    if (row)
        LblSummary->setText(PresentSummary(PresentFDS->FieldByName(QStringLiteral("PR_TYPE")).AsInteger(), mode,
                                           PresentFDS->FieldByName(QStringLiteral("PR_DATA")).AsFloat(),
                                           PresentFDS->FieldByName(QStringLiteral("PR_VALUE")).AsFloat(),
                                           PresentFDS->FieldByName(QStringLiteral("PR_DESC")).AsString()));
    else
        LblSummary->clear();
    // With mode 3 the value shows and the comment is hidden; mode 1 does the reverse. Only
    // visibility changes here: a value typed before the mode was switched stays in the row.
    LblValue->setVisible(mode == 2 || mode == 3);
    EdValue->setVisible(mode == 2 || mode == 3);
    LblComment->setVisible(mode == 1);
    MemComment->setVisible(mode == 1);
}

void TPresentForm::LoadParams()
{
    // Anything but "T", null included, leaves the box clear and is therefore written as "F" by
    // SaveParams.
    ChkRefused->setChecked(PresentFDS->FieldByName(QStringLiteral("PR_REFUSED")).AsString() == u"T");
    ShowRule();
}

void TPresentForm::SaveParams()
{
    PresentFDS->FieldByName(QStringLiteral("PR_REFUSED"))
        .SetAsString(ChkRefused->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}
