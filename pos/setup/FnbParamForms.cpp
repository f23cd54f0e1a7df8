/*
 * Three set-up windows for the food-and-beverage module. The two T_ParamForm windows edit
 * application settings through a one-row query of constants: LoadParams copies the stored settings
 * into its fields, the bound controls edit those, and SaveParams writes them back. The third is a
 * TSideTableForm over FNB_USERMATCH whose lists and columns are declared before Finish, with a
 * strip of two unbound controls placed above the grid. Controls without a field behind them have
 * to report their changes through SetModified themselves.
 */
#include "FnbParamForms.h"

#include "FnbRules.h"
#include "PosSetupControls.h"

#include <framework/recordforms/FormLists.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString KeyPort = QStringLiteral("WIRELESS_WAITER_PORT");
const QString KeyServer = QStringLiteral("WIRELESS_WAITER_SERVER");
const QString KeyGroup = QStringLiteral("WIRELESS_WAITER_GROUP");
const QString KeyDocSeries = QStringLiteral("FNB_DEFAULT_DOCSER");

// Only the first character counts, in either case: "true", "Yes" and "1" are on, while "F", an
// empty text and one that starts with a blank are off.
bool Ticked(const QString &text)
{
    const QString first = text.left(1).toUpper();
    return first == u"T" || first == u"Y" || first == u"1";
}

} // namespace

TFnbPrmForm::TFnbPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , ChkEnable(new QCheckBox(tr("Ενεργοποίηση Εστίασης"), PanData))
{
    setObjectName(QStringLiteral("FnbPrmForm"));
    setWindowTitle(tr("Παράμετροι Εστίασης"));
    // A select of one constant gives the form a record to edit without a table of its own. The
    // column alias, the field added below and the name given to BoundEdit must all be the same.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS LOGOUT_CODE FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("LOGOUT_CODE"), ftInteger).SetRequired(true);
    PrmFDS->FieldByName(QStringLiteral("LOGOUT_CODE")).SetDisplayLabel(tr("Κωδικός Εξόδου Φορητών Τερματικών"));
    EdLogout = BoundEdit(MasterSource(), QStringLiteral("LOGOUT_CODE"), PanData);
    EdLogout->setObjectName(QStringLiteral("EdLogout"));
    EdLogout->setMaximumWidth(120);
    ChkEnable->setObjectName(QStringLiteral("ChkEnable"));
    auto *form = new QFormLayout;
    form->addRow(QString(), ChkEnable);
    form->addRow(tr("Κωδικός Εξόδου Φορητών Τερματικών"), EdLogout);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    // The box has no field behind it, so a click has to open the record for editing and mark the
    // form as modified; a change of the box alone would otherwise leave no trace in the data set.
    // Qt emits clicked for the user's action, not for the setChecked call in LoadParams.
    connect(ChkEnable, &QCheckBox::clicked, this, [this] {
        if (Loading())
            return;
        if (PrmFDS->State() == dsBrowse)
            PrmFDS->Edit();
        SetModified(true);
    });
    resize(460, 200);
}

void TFnbPrmForm::LoadParams()
{
    ChkEnable->setChecked(Ticked(GetAppInfoValue(QStringLiteral("FNB_ENABLE"), QStringLiteral("F"))));
    PrmFDS->FieldByName(QStringLiteral("LOGOUT_CODE"))
        .SetAsInteger(GetAppInfoInt(QStringLiteral("FNB_LOGOUT_PSW"), FnbDefaultLogoutCode));
}

void TFnbPrmForm::SaveParams()
{
    // Written as T or F, which Ticked turns back into the state of the box.
    SetAppInfoValue(QStringLiteral("FNB_ENABLE"), ChkEnable->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoInt(QStringLiteral("FNB_LOGOUT_PSW"), PrmFDS->FieldByName(QStringLiteral("LOGOUT_CODE")).AsInteger());
}

TPocketPCPrmForm::TPocketPCPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , ChkCurrentPc(new QCheckBox(tr("Τρέχον PC"), PanData))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("PocketPCPrmForm"));
    setWindowTitle(tr("Παράμετροι ασύρματων τερματικών"));
    // The three aliases must match the names used in AddField, LoadParams and SaveParams, and the
    // cast of WAITER_SERVER has the same length, 39, as its field.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS WAITER_PORT, CAST('' AS VARCHAR(39)) AS "
                                        "WAITER_SERVER, CAST(0 AS INTEGER) AS WAITER_GROUP FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("WAITER_PORT"), ftInteger).SetRequired(true);
    PrmFDS->FieldByName(QStringLiteral("WAITER_PORT")).SetDisplayLabel(tr("TCP/IP Port"));
    PrmFDS->AddField(QStringLiteral("WAITER_SERVER"), ftString, 39);
    PrmFDS->AddField(QStringLiteral("WAITER_GROUP"), ftInteger);
    TDataSource &source = MasterSource();
    EdPort = BoundEdit(source, QStringLiteral("WAITER_PORT"), PanData);
    EdPort->setObjectName(QStringLiteral("EdPort"));
    EdPort->setMaximumWidth(100);
    EdPcName = BoundEdit(source, QStringLiteral("WAITER_SERVER"), PanData);
    EdPcName->setObjectName(QStringLiteral("EdPcName"));
    ChkCurrentPc->setObjectName(QStringLiteral("ChkCurrentPc"));
    // The pick shows PS_DESC but stores PS_ID in WAITER_GROUP. The list is only set up here;
    // FormCreate opens it.
    TDataSet *groups = m_lists->Query(QStringLiteral("GroupFDS"),
                                      QStringLiteral("SELECT PS_ID, PS_DESC FROM POSSETUP WHERE PS_TYPE = 1 ORDER BY PS_DESC"));
    CbGroup = BoundPick(source, QStringLiteral("WAITER_GROUP"), ListSourceOf(this, groups), QStringLiteral("PS_ID"),
                        QStringLiteral("PS_DESC"), PanData);
    CbGroup->setObjectName(QStringLiteral("CbGroup"));
    auto *pcRow = new QHBoxLayout;
    pcRow->addWidget(EdPcName, 1);
    pcRow->addWidget(ChkCurrentPc);
    auto *form = new QFormLayout;
    form->addRow(tr("TCP/IP Port"), EdPort);
    form->addRow(tr("Pc Name"), pcRow);
    form->addRow(tr("Ομάδα Παραμέτρων"), CbGroup);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    connect(ChkCurrentPc, &QCheckBox::clicked, this, &TPocketPCPrmForm::CurrentPcClick);
    // Keeps the box in step with the computer name as it is edited: it is ticked when the trimmed
    // text equals GetPCName(). Case counts, so "till1" does not match "TILL1". A change that names
    // no field is passed over, since LoadParams sets the box itself.
    connect(&source, &TDataSource::recordChanged, this, [this](TField *field) {
        if (!field || field->FieldName() != u"WAITER_SERVER")
            return;
        const QSignalBlocker quiet(ChkCurrentPc);
        ChkCurrentPc->setChecked(field->AsString().trimmed() == GetPCName());
    });
    resize(500, 240);
}

// Defined here because the header only forward-declares TFormLists, and unique_ptr needs the
// complete type to delete it.
TPocketPCPrmForm::~TPocketPCPrmForm() = default;

void TPocketPCPrmForm::FormCreate()
{
    // The group list is opened before the base class runs its own creation step, so the pick
    // already has its rows by then.
    m_lists->OpenAll();
    T_ParamForm::FormCreate();
}

void TPocketPCPrmForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("WAITER_PORT")).SetAsInteger(GetAppInfoInt(KeyPort, WirelessWaiterDefaultPort));
    PrmFDS->FieldByName(QStringLiteral("WAITER_SERVER")).SetAsString(GetAppInfoValue(KeyServer, QString()));
    PrmFDS->FieldByName(QStringLiteral("WAITER_GROUP")).SetAsInteger(GetAppInfoInt(KeyGroup, 0));
    ChkCurrentPc->setChecked(GetAppInfoValue(KeyServer, QString()).trimmed() == GetPCName());
}

void TPocketPCPrmForm::SaveParams()
{
    SetAppInfoInt(KeyPort, PrmFDS->FieldByName(QStringLiteral("WAITER_PORT")).AsInteger());
    SetAppInfoValue(KeyServer, PrmFDS->FieldByName(QStringLiteral("WAITER_SERVER")).AsString());
    SetAppInfoInt(KeyGroup, PrmFDS->FieldByName(QStringLiteral("WAITER_GROUP")).AsInteger());
}

// Runs after the box has changed, so isChecked already gives the new state. The name is written
// through the field, not the edit, so the bound control and SaveParams work from one value; the
// record is moved from browse to edit before that.
void TPocketPCPrmForm::CurrentPcClick()
{
    if (PrmFDS->State() == dsBrowse)
        PrmFDS->Edit();
    const bool on = ChkCurrentPc->isChecked();
    PrmFDS->FieldByName(QStringLiteral("WAITER_SERVER")).SetAsString(on ? GetPCName() : QStringLiteral(" "));
    SetModified(true);
}

TFnbUserMatchForm::TFnbUserMatchForm(QWidget *parent)
    : TSideTableForm(QStringLiteral("FnbUserMatchForm"), tr("Παραμετροποίηση Παραγγελιοληψίας"),
                     QStringLiteral("SELECT UM.USER_ID, UM.SL_ID, UM.DS_ID, UM.UM_ALTDEP FROM FNB_USERMATCH UM /*ORD1*/"),
                     QStringLiteral("FNB_USERMATCH"), QStringLiteral("USER_ID"),
                     {QStringLiteral("SL_ID"), QStringLiteral("DS_ID"), QStringLiteral("UM_ALTDEP")}, QString())
    , CbSeries(new QComboBox(this))
    , ChkSeries(new QCheckBox(tr("Ενεργοποίηση"), this))
{
    Q_UNUSED(parent);
    // The three lists come first because the Lookup calls below take them as arguments.
    TDataSet *sellers = List(QStringLiteral("SellerFDS"), QStringLiteral("SELECT SL_ID, SL_CODE, SL_DESC FROM SELLER "
                                                                         "WHERE SL_ACTIVE = 'T' ORDER BY SL_CODE"));
    TDataSet *users =
        List(QStringLiteral("UserFDS"), QStringLiteral("SELECT USER_ID, USER_NAME FROM USERS ORDER BY USER_NAME"));
    TDataSet *series = List(QStringLiteral("SeriesFDS"),
                            QStringLiteral("SELECT DS.DS_ID, DS.DS_DESC FROM DOCSERIES DS JOIN DOCKIND DK ON "
                                           "DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = 2 ORDER BY DS.DS_DESC"));
    // The ids are what the table stores; they stay hidden, and each has a lookup column that shows
    // its text instead. USER_ID is the table's key and is picked by the user through USER_TEXT,
    // hence required.
    Hidden(QStringLiteral("USER_ID"), ftInteger).SetRequired(true);
    Hidden(QStringLiteral("SL_ID"), ftInteger);
    Hidden(QStringLiteral("DS_ID"), ftInteger);
    Lookup(QStringLiteral("SL_TEXT"), 25, QStringLiteral("SL_ID"), sellers, QStringLiteral("SL_ID"),
           QStringLiteral("SL_CODE"), tr("Πωλητής"));
    Lookup(QStringLiteral("USER_TEXT"), 30, QStringLiteral("USER_ID"), users, QStringLiteral("USER_ID"),
           QStringLiteral("USER_NAME"), tr("Χειριστής Τερματικού"));
    Lookup(QStringLiteral("DS_TEXT"), 30, QStringLiteral("DS_ID"), series, QStringLiteral("DS_ID"),
           QStringLiteral("DS_DESC"), tr("Σειρά Παραστατικού"));
    // "Όχι" (0) or "Ναι" (1), typed as either word or its number.
    TField &altDep = Column(QStringLiteral("UM_ALTDEP"), ftInteger, 0, tr("Εναλ. Τμήμα"));
    // Null shows as an empty cell, 1 as "Ναι" and any other number as "Όχι".
    altDep.OnGetText = [](TField &field, QString &text, bool) {
        text = field.IsNull() ? QString() : field.AsInteger() == 1 ? tr("Ναι") : tr("Όχι");
    };
    // Any other text, an empty one included, is stored as 0, so typing cannot bring the value back
    // to null. Case counts here too: "ναι" gives 0.
    altDep.OnSetText = [](TField &field, const QString &text) {
        const QString typed = text.trimmed();
        field.SetAsInteger(typed == tr("Ναι") || typed == u"1" ? 1 : 0);
    };
    OnNewRow([](TDataSet &row) { row.FieldByName(QStringLiteral("UM_ALTDEP")).SetAsInteger(0); });
    Finish();

    CbSeries->setObjectName(QStringLiteral("CbSeries"));
    ChkSeries->setObjectName(QStringLiteral("ChkSeries"));
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(4, 4, 4, 4);
    CbSeries->setParent(top);
    ChkSeries->setParent(top);
    row->addWidget(new QLabel(tr("Προτεινόμενη Σειρά Παρ/κού"), top));
    row->addWidget(CbSeries, 1);
    row->addWidget(ChkSeries);
    // The strip goes to position 0 of the layout that holds the grid, which puts it above. If that
    // is not a box layout, the cast gives null and the strip is not inserted.
    if (auto *box = qobject_cast<QBoxLayout *>(MasterGrid->parentWidget()->layout()))
        box->insertWidget(0, top);
    connect(CbSeries, &QComboBox::activated, this, &TFnbUserMatchForm::SeriesChanged);
    connect(ChkSeries, &QCheckBox::clicked, this, &TFnbUserMatchForm::SeriesChanged);
    // The handler already in place is copied into the capture before it is replaced, and is called
    // first. Reading it from FormAction() inside the lambda would find this same lambda and
    // recurse without end.
    FormAction().BeforeCacheUpd = [this, inherited = FormAction().BeforeCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        StoreDefaultSeries();
    };
    resize(720, 420);
}

void TFnbUserMatchForm::FormCreate()
{
    TSideTableForm::FormCreate();
    // While the flag is set SeriesChanged does nothing, so filling the controls cannot mark the
    // form as modified.
    m_loading = true;
    CbSeries->clear();
    CbSeries->addItem(QStringLiteral("-"), 0);
    fb::Query query(&IBTransaction1(), QStringLiteral("SELECT DS.DS_ID, DS.DS_DESC FROM DOCSERIES DS JOIN DOCKIND DK "
                                                      "ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = 2 ORDER BY DS.DS_DESC"));
    query.execute();
    while (query.next())
        CbSeries->addItem(query.asString(1), int(query.asInt64(0)));
    const int series = GetAppInfoInt(KeyDocSeries, 0);
    // findData gives -1 for a series that is not in the list; qMax turns that into 0, the "-"
    // entry, where -1 would leave the box with no selection.
    if (series > 0)
        CbSeries->setCurrentIndex(qMax(0, CbSeries->findData(series)));
    ChkSeries->setChecked(GetAppInfoValue(KeyDocSeries, QStringLiteral("F")) == u"T");
    m_loading = false;
}

void TFnbUserMatchForm::SeriesChanged()
{
    if (!m_loading)
        SetModified(true);
}

void TFnbUserMatchForm::StoreDefaultSeries()
{
    SetAppInfoInt(KeyDocSeries, CbSeries->currentData().toInt());
    SetAppInfoValue(KeyDocSeries, ChkSeries->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}
