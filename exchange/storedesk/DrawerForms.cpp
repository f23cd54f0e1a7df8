/*
 * Holds the forms around the cash drawer and its shifts. The deposit and withdrawal forms reuse
 * TReceiptForm and differ in the number they pass and in their titles. The pay mode form edits
 * PAYMODE rows through a dataset bound to the base form's grid and edits, with a separate list for
 * the cash movement. The shift settings form uses its dataset only as a buffer for the bound
 * edits: LoadParams fills it from the application settings and SaveParams writes it back there.
 */
#include "DrawerForms.h"

#include <devices/station/PayModeForms.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/numbers/NumberText.h>

#include <QCheckBox>
#include <QFormLayout>

namespace {

const QString EnabledKey = QStringLiteral("SHIFTS_ENABLED");
const QString CashLimitKey = QStringLiteral("SHIFTS_CASH_LIMIT");
const QString CashOpenKey = QStringLiteral("SHIFTS_CASH_OPEN");

} // namespace

TShifrsForm::TShifrsForm(QWidget *parent)
    : TReceiptForm(5, false, parent)
{
    setObjectName(QStringLiteral("ShifrsForm"));
}

void TShifrsForm::ApplyTypeTexts()
{
    // The base runs first, so that the title set below stands whatever the base has set.
    TReceiptForm::ApplyTypeTexts();
    setWindowTitle(tr("Καταθέσεις Μετρητών (Συρτάρι)"));
    setToolTip(windowTitle());
}

TReceiptForm1::TReceiptForm1(QWidget *parent)
    : TReceiptForm(6, false, parent)
{
    setObjectName(QStringLiteral("ReceiptForm1"));
}

void TReceiptForm1::ApplyTypeTexts()
{
    // As in TShifrsForm, the form's own title comes last and the tooltip is copied from it.
    TReceiptForm::ApplyTypeTexts();
    setWindowTitle(tr("Αναλήψεις Μετρητών (Συρτάρι)"));
    setToolTip(windowTitle());
}

TPayModeShiftForm::TPayModeShiftForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PayModeFDS(new TFIBDataSet(this))
    , PayKinds(nullptr)
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("PayModeShiftForm"));
    setWindowTitle(tr("Αναλήψεις/Καταθέσεις Συρταριού"));
    PayModeFDS->setObjectName(QStringLiteral("PayModeFDS"));
    // Only modes with a PK_ID below 5 are listed; a row without a PK_ID fails the test too.
    PayModeFDS->SetSelectSQL(
        QStringLiteral("SELECT * FROM PAYMODE PM WHERE /*FLT1*/ PM.PK_ID < 5 ORDER BY /*ORD1*/ PM.PM_CODE"));
    // Every column is written back as the row holds it.
    SetTableStatements(*PayModeFDS, QStringLiteral("PAYMODE"), QStringLiteral("PM_ID"),
                       PayModeColumns() << QStringLiteral("PM_OK_CODE"), QStringLiteral("PAYMODE_SEQ"));
    // PM_ID is the key named in the table statements above. It is kept as a field but hidden, as
    // the user has no need to see it.
    PayModeFDS->AddField(QStringLiteral("PM_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PM_CODE"), ftInteger).SetRequired(true);
    PayModeFDS->FieldByName(QStringLiteral("PM_CODE")).SetDisplayLabel(tr("Κωδ"));
    PayModeFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29).SetRequired(true);
    PayModeFDS->FieldByName(QStringLiteral("PM_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    PayModeFDS->AddField(QStringLiteral("CUR_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PK_ID"), ftInteger).SetRequired(true);
    PayModeFDS->FieldByName(QStringLiteral("PK_ID")).SetDisplayLabel(tr("Κίνηση Ταμείου"));
    PayModeFDS->Loaded();
    MasterSource().SetDataSet(PayModeFDS);
    MasterGrid->SetColumns({{QStringLiteral("PM_CODE"), tr("Κωδ"), 50, true},
                            {QStringLiteral("PM_DESC"), tr("Περιγραφή"), 200, true}});

    // Number and description are joined into one text, such as "3 Cash". COALESCE is needed
    // because a null description would make the whole text null.
    PayKinds = m_lists->Query(QStringLiteral("PayKindFDS"),
                              QStringLiteral("SELECT PK_ID, CAST(PK_ID AS VARCHAR(5)) || ' ' || COALESCE(PK_DESC, '') "
                                             "AS PK_TEXT FROM PAYKIND WHERE PK_TYPE IN (5, 6) ORDER BY PK_ID"));
    // The pick works with two sources: MasterSource holds the row that receives PK_ID, this one
    // supplies the choices.
    auto *kindSource = new TDataSource(this);
    kindSource->SetDataSet(PayKinds);
    auto *form = new QFormLayout(PanData);
    form->addRow(tr("Κωδ"), BoundEdit(MasterSource(), QStringLiteral("PM_CODE"), PanData));
    form->addRow(tr("Περιγραφή"), BoundEdit(MasterSource(), QStringLiteral("PM_DESC"), PanData));
    form->addRow(tr("Κίνηση Ταμείου"), BoundPick(MasterSource(), QStringLiteral("PK_ID"), kindSource,
                                                 QStringLiteral("PK_ID"), QStringLiteral("PK_TEXT"), PanData));

    TFormAction &action = FormAction();
    // The handler already set is captured by value and called first. Reading it from the action at
    // call time would find this lambda and recurse without end.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        // The handler receives the dataset as an argument, so the address is compared to leave
        // others alone. CUR_ID is hidden, so a new row gets its 1 here and not from the user.
        if (&row == PayModeFDS)
            row.FieldByName(QStringLiteral("CUR_ID")).SetAsInteger(1);
    };
    SetClientSize(QSize(600, 300));
}

// Defined here because deleting the TFormLists behind m_lists needs its complete type, which
// FormLists.h brings in.
TPayModeShiftForm::~TPayModeShiftForm() = default;

void TPayModeShiftForm::FormCreate()
{
    // The lookup lists are opened before the base creates the form, so the pick has its choices by
    // then.
    m_lists->OpenAll();
    T_DualParamForm::FormCreate();
}

TShistsParamForm::TShistsParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , ChkEnabled(new QCheckBox(tr("Ενεργοποίηση"), PanData))
{
    setObjectName(QStringLiteral("ShistsParamForm"));
    setWindowTitle(tr("Βάρδιες"));
    // The select only supplies integer columns for the edits to bind to; the zeros are
    // placeholders that LoadParams replaces.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST(0 AS INTEGER) AS SHIFTS_CASH_LIMIT, "
                                        "CAST(0 AS INTEGER) AS SHIFTS_CASH_OPEN FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("SHIFTS_CASH_LIMIT"), ftInteger);
    PrmFDS->AddField(QStringLiteral("SHIFTS_CASH_OPEN"), ftInteger);
    ChkEnabled->setObjectName(QStringLiteral("ChkEnabled"));
    // The clicked signal comes from the user's action and not from setChecked, so filling the box
    // in LoadParams does not call the handler.
    connect(ChkEnabled, &QCheckBox::clicked, this, &TShistsParamForm::ChkEnabledClick);
    auto *form = new QFormLayout(PanData);
    form->addRow(QString(), ChkEnabled);
    form->addRow(tr("Ποσό μετρητών ανάληψης"), BoundEdit(MasterSource(), QStringLiteral("SHIFTS_CASH_LIMIT"), PanData));
    form->addRow(tr("Ποσό άνοιγμα συρταριού"), BoundEdit(MasterSource(), QStringLiteral("SHIFTS_CASH_OPEN"), PanData));
    SetClientSize(QSize(420, 160));
}

TShistsParamForm::~TShistsParamForm() = default;

void TShistsParamForm::LoadParams()
{
    // A missing setting reads as "F", and only the exact text "T" ticks the box. Missing amounts
    // read as 0.
    ChkEnabled->setChecked(GetAppInfoValue(EnabledKey, QStringLiteral("F")) == u"T");
    PrmFDS->FieldByName(QStringLiteral("SHIFTS_CASH_LIMIT")).SetAsInteger(GetAppInfoInt(CashLimitKey, 0));
    PrmFDS->FieldByName(QStringLiteral("SHIFTS_CASH_OPEN")).SetAsInteger(GetAppInfoInt(CashOpenKey, 0));
}

void TShistsParamForm::SaveParams()
{
    // The box is not bound to the dataset, so its state is written separately, under the key
    // LoadParams reads.
    SetAppInfoValue(EnabledKey, QString(FlagChar(ChkEnabled->isChecked(), u'T')));
    SetAppInfoInt(CashLimitKey, PrmFDS->FieldByName(QStringLiteral("SHIFTS_CASH_LIMIT")).AsInteger());
    SetAppInfoInt(CashOpenKey, PrmFDS->FieldByName(QStringLiteral("SHIFTS_CASH_OPEN")).AsInteger());
}

void TShistsParamForm::ChkEnabledClick()
{
    // An unbound box does not mark the form as changed through the dataset, so it is done by hand,
    // except while values are being loaded.
    if (!Loading())
        SetModified(true);
}
