/*
 * Edits retail parameters that are kept as application settings, through a buffer dataset of
 * integer columns that belongs to no table. LoadParams copies the settings into PrmFDS, the
 * pickers edit its fields through MasterSource, and SaveParams writes them back. The customer edit
 * and label are not bound to data: SetCustomer changes ACC_ID and ShowCustomer redraws both from
 * it. The derived constructors name the buffer's fields and register their pick lists, which
 * FormCreate then opens together.
 */
#include "RetailParamForms.h"

#include "PosSetupControls.h"

#include <framework/recordforms/FormLists.h>

#include <framework/recordforms/ListForm.h>

#include <core/data/AppInfo.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Name(const char *text)
{
    return QLatin1String(text);
}

// The buffer's statement: DUAL with one integer column per field.
QString BufferSql(const QStringList &fields)
{
    // DS_ID and ACC_ID give "SELECT D, CAST(0 AS INTEGER) AS DS_ID, CAST(0 AS INTEGER) AS ACC_ID
    // FROM DUAL"; the leading D lets each field follow a comma.
    QString sql = QStringLiteral("SELECT D");
    for (const QString &field : fields)
        sql += QStringLiteral(", CAST(0 AS INTEGER) AS ") + field;
    return sql + QStringLiteral(" FROM DUAL");
}

// The five columns line up by position with the dash row of DashList: key, code, name, sort group,
// sort text. The constant 1 sorts the series after the dash, whose group is 0. The ordering is
// left to DashList, because it must follow the whole union.
const QString SeriesSql = QStringLiteral(
    "SELECT DS.DS_ID, DS.DS_CODE, DS.DS_DESC, 1, DS.DS_CODE FROM DOCSERIES DS "
    "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = 2");

} // namespace

// The field names must cover each field that LoadParams, SaveParams and the pickers of the derived
// form use. The customer controls start on PanData and move into their row when CustomerRow is
// called.
TRetailParamBase::TRetailParamBase(const QStringList &fields, QWidget *parent)
    : T_ParamForm(parent)
    , EdCustomer(new QLineEdit(PanData))
    , LblCustomer(new QLabel(PanData))
    , BtnCustomer(new QToolButton(PanData))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    PrmFDS->SetSelectSQL(BufferSql(fields));
    for (const QString &field : fields)
        PrmFDS->AddField(field, ftInteger);
    EdCustomer->setObjectName(QStringLiteral("EdCustomer"));
    EdCustomer->setMaximumWidth(140);
    LblCustomer->setObjectName(QStringLiteral("LblCustomer"));
    BtnCustomer->setObjectName(QStringLiteral("BtnCustomer"));
    BtnCustomer->setText(QStringLiteral("..."));
    connect(EdCustomer, &QLineEdit::editingFinished, this, &TRetailParamBase::CustomerCodeEntered);
    connect(BtnCustomer, &QToolButton::clicked, this, &TRetailParamBase::CustomerListClick);
}

// Defined where TFormLists is a complete type, as deleting it through m_lists requires.
TRetailParamBase::~TRetailParamBase() = default;

// The lists are opened first, so the pickers have their rows by the time the base form's own
// creation runs.
void TRetailParamBase::FormCreate()
{
    m_lists->OpenAll();
    T_ParamForm::FormCreate();
}

// Puts a "-" row in front of the rows of sql, with none as its key; a field holding that key
// therefore shows as not chosen. The sql must deliver five columns of compatible types and no
// ORDER BY. Call it from the constructor, before FormCreate opens the lists.
TDataSource *TRetailParamBase::DashList(const QString &name, int none, const QString &sql)
{
    const QString dash = QStringLiteral(
                             "SELECT CAST(%1 AS INTEGER) AS KEY_ID, CAST('-' AS VARCHAR(15)) AS CODE_TEXT, "
                             "CAST('-' AS VARCHAR(41)) AS NAME_TEXT, 0 AS SORT_GROUP, CAST('' AS VARCHAR(15)) AS SORT_TEXT "
                             "FROM DUAL UNION ALL ")
                             .arg(none);
    // The union takes its column names from the dash row, so the pickers can rely on KEY_ID,
    // CODE_TEXT and NAME_TEXT. Sorting by position puts the dash first and the rest by their sort
    // text.
    return ListSourceOf(this, m_lists->Query(name, dash + sql + QStringLiteral(" ORDER BY 4, 5")));
}

// The code and name pickers share one buffer field, which receives the KEY_ID of the chosen row.
QWidget *TRetailParamBase::PickerRow(const QString &field, TDataSource *list)
{
    auto *row = new QWidget(PanData);
    QHBoxLayout *layout = CodeNamePicks(MasterSource(), field, list, QStringLiteral("KEY_ID"),
                                        QStringLiteral("CODE_TEXT"), QStringLiteral("NAME_TEXT"), row);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    return row;
}

// Moves the three existing customer controls into a new row. A widget has one parent, so a second
// call would take them out of the first row.
QWidget *TRetailParamBase::CustomerRow()
{
    auto *row = new QWidget(PanData);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    EdCustomer->setParent(row);
    BtnCustomer->setParent(row);
    LblCustomer->setParent(row);
    layout->addWidget(EdCustomer);
    layout->addWidget(BtnCustomer);
    layout->addWidget(LblCustomer, 1);
    return row;
}

// Edit is called just from browse state, so an edit already under way continues. Values set while
// the form loads do not mark it as modified.
void TRetailParamBase::SetValue(const QString &field, int value)
{
    if (PrmFDS->State() == dsBrowse)
        PrmFDS->Edit();
    PrmFDS->FieldByName(field).SetAsInteger(value);
    if (!Loading())
        SetModified(true);
}

// An ACC_ID of 0 means no customer, also assumed while the buffer is closed. An account that is
// missing or not of type 2 shows as "-" too, but ACC_ID itself is left unchanged.
void TRetailParamBase::ShowCustomer()
{
    const int id = PrmFDS->Active() ? PrmFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger() : 0;
    fb::Query query(&IBTransaction(), QStringLiteral("SELECT ACC_CODE, ACC_NAME FROM ACCOUNT WHERE ACC_ID = :ID "
                                                     "AND ACC_TYPE = 2"));
    query.setParam(QStringLiteral("ID"), id);
    query.execute();
    if (id != 0 && query.next()) {
        EdCustomer->setText(query.value(QStringLiteral("ACC_CODE")).toString().trimmed());
        LblCustomer->setText(query.value(QStringLiteral("ACC_NAME")).toString());
    } else {
        EdCustomer->clear();
        LblCustomer->setText(QStringLiteral("-"));
    }
}

void TRetailParamBase::SetCustomer(int accountId)
{
    SetValue(QStringLiteral("ACC_ID"), accountId);
    ShowCustomer();
}

void TRetailParamBase::CustomerCodeEntered()
{
    const QString code = EdCustomer->text().trimmed();
    if (code.isEmpty()) {
        // Merely leaving an edit that was already empty must not mark the form as modified.
        if (PrmFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger() != 0)
            SetCustomer(0);
        return;
    }
    const QVariant id =
        fb::SelectValue(IBTransaction(), QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_TYPE = 2 AND ACC_CODE = :CODE"),
                        {{QStringLiteral("CODE"), code}});
    if (!id.isValid() || id.isNull()) {
        ShowMessageKind(tr("Ο πελάτης δεν βρέθηκε"), QString(), MessageIcon::Warning);
        // The buffer still holds the previous customer, so redrawing replaces the unknown code
        // with the previous one.
        ShowCustomer();
        return;
    }
    // Leaving the edit with the same customer's code changes nothing and leaves the form
    // unmodified.
    if (id.toInt() != PrmFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger())
        SetCustomer(id.toInt());
}

// Lists the customers in a modal form and takes the row that is current when it closes with OK.
// Cancelling, or an empty list, keeps the present customer.
void TRetailParamBase::CustomerListClick()
{
    TFIBDataSet customers(this);
    customers.setObjectName(QStringLiteral("CustomerFDS"));
    customers.SetTag(-1);
    customers.SetSelectSQL(
        QStringLiteral("SELECT ACC_ID, ACC_CODE, ACC_NAME FROM ACCOUNT WHERE ACC_TYPE = 2 ORDER BY ACC_CODE"));
    customers.Open();
    // Declared after customers, so it is destroyed first, while the dataset it shows still exists.
    T_ListForm list(this);
    list.setWindowTitle(tr("Πελάτες"));
    list.SrcList->SetDataSet(&customers);
    list.GrdList->SetColumns({{QStringLiteral("ACC_CODE"), tr("Κωδικός"), 110, true},
                              {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 280, true}});
    if (list.exec() == mrOk && !customers.IsEmpty())
        SetCustomer(customers.FieldByName(QStringLiteral("ACC_ID")).AsInteger());
}

// Both transaction types and the second series use -1 for "not chosen", while the customer uses 0.
TRetailPrmForm::TRetailPrmForm(QWidget *parent)
    : TRetailParamBase({Name("PTR_ID"), Name("PTR_ID2"), Name("DS2_ID"), Name("ACC_ID")}, parent)
    , ChkPending(new QCheckBox(tr("Προβολή παραστατικών σε εκκρεμότητα"), PanData))
{
    setObjectName(QStringLiteral("RetailPrmForm"));
    setWindowTitle(tr("Παράμετροι Εντατικής Λιανικής"));
    // The code is cast to text to fit the dash row's column. For sorting it is padded with zeros
    // to 15 places, so 2 comes before 10; as plain text "10" would come first.
    const QString transactions = QStringLiteral(
        "SELECT P.PTR_ID, CAST(P.PTR_CODE AS VARCHAR(15)), P.PTR_DESC, 1, LPAD(CAST(P.PTR_CODE AS VARCHAR(15)), 15, '0') "
        "FROM POSTRANSACTION P LEFT JOIN DOCSERIES DS ON DS.DS_ID = P.DS_ID");
    TDataSource *first = DashList(QStringLiteral("TransactionFDS"), -1, transactions);
    // The same statement in a dataset of its own, so each picker has its own current row.
    TDataSource *second = DashList(QStringLiteral("Transaction2FDS"), -1, transactions);
    TDataSource *series = DashList(QStringLiteral("SeriesFDS"), -1, SeriesSql);
    ChkPending->setObjectName(QStringLiteral("ChkPending"));
    // clicked comes from the user and not from setChecked, so ticking the box in code does not run
    // PendingBoxClick.
    connect(ChkPending, &QCheckBox::clicked, this, &TRetailPrmForm::PendingBoxClick);

    auto *secondNote =
        new QLabel(tr("Επιτρέπει την χρήση ενός δεύτερου τύπου συναλλαγής όταν συμπεριλαμβάνονται είδη παροχής "
                      "υπηρεσίας"),
                   PanData);
    secondNote->setWordWrap(true);
    auto *pending = new QGroupBox(tr("Σειρά παραστατικού"), PanData);
    auto *pendingLayout = new QVBoxLayout(pending);
    ChkPending->setParent(pending);
    pendingLayout->addWidget(ChkPending);
    QWidget *seriesRow = PickerRow(QStringLiteral("DS2_ID"), series);
    seriesRow->setParent(pending);
    pendingLayout->addWidget(seriesRow);

    auto *form = new QFormLayout;
    form->addRow(tr("Προτεινόμενος τύπος συναλλαγής"), PickerRow(QStringLiteral("PTR_ID"), first));
    form->addRow(tr("Δεύτερος τύπος συναλλαγής"), PickerRow(QStringLiteral("PTR_ID2"), second));
    form->addRow(QString(), secondNote);
    form->addRow(tr("Προτεινόμενος Πελάτης"), CustomerRow());
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(pending);
    layout->addStretch(1);
    // Keeps the box in step with the series: a key of 0 or more ticks it, the dash (-1) clears it.
    // The signal can arrive without a field, hence the null check. Loading is skipped because
    // LoadParams sets the box itself.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (field && field->FieldName() == u"DS2_ID" && !Loading())
            ChkPending->setChecked(field->AsInteger() >= 0);
    });
    resize(640, 360);
}

// The -1 defaults equal the key of the dash row given to DashList, so a parameter without a value
// shows as "-".
void TRetailPrmForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("PTR_ID")).SetAsInteger(GetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION"), 1));
    PrmFDS->FieldByName(QStringLiteral("PTR_ID2")).SetAsInteger(GetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION2"), -1));
    PrmFDS->FieldByName(QStringLiteral("DS2_ID")).SetAsInteger(GetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), -1));
    PrmFDS->FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(GetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 0));
    // Must follow the assignment of DS2_ID, from which the box is derived; the box has no setting
    // of its own.
    ChkPending->setChecked(PrmFDS->FieldByName(QStringLiteral("DS2_ID")).AsInteger() >= 0);
    ShowCustomer();
}

// The setting names must match those of LoadParams. "Not chosen" is stored as its key, -1 or 0 for
// the customer.
void TRetailPrmForm::SaveParams()
{
    SetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION"), PrmFDS->FieldByName(QStringLiteral("PTR_ID")).AsInteger());
    SetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION2"), PrmFDS->FieldByName(QStringLiteral("PTR_ID2")).AsInteger());
    SetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), PrmFDS->FieldByName(QStringLiteral("DS2_ID")).AsInteger());
    SetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), PrmFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger());
}

// Ticking the box marks the form as modified but picks no series: DS2_ID stays at -1 until the
// user chooses one. Clearing it puts the series back to the dash.
void TRetailPrmForm::PendingBoxClick()
{
    if (Loading())
        return;
    if (PrmFDS->State() == dsBrowse)
        PrmFDS->Edit();
    SetModified(true);
    if (!ChkPending->isChecked())
        SetValue(QStringLiteral("DS2_ID"), -1);
}

// Here the dash row's key is 0, not -1, in agreement with the default of CR_DOCSERIES in
// LoadParams.
TCashRegisterPrmForm::TCashRegisterPrmForm(QWidget *parent)
    : TRetailParamBase({Name("DS_ID"), Name("ACC_ID")}, parent)
{
    setObjectName(QStringLiteral("CashRegisterPrmForm"));
    setWindowTitle(tr("Παράμετροι Πωλήσεων Λιανικής από ταμειακές μηχανές"));
    auto *form = new QFormLayout(PanData);
    form->addRow(tr("Προτεινόμενη σειρά"), PickerRow(QStringLiteral("DS_ID"), DashList(QStringLiteral("SeriesFDS"), 0, SeriesSql)));
    form->addRow(tr("Προτεινόμενος πελάτης"), CustomerRow());
    resize(620, 200);
}

void TCashRegisterPrmForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("DS_ID")).SetAsInteger(GetAppInfoInt(QStringLiteral("CR_DOCSERIES"), 0));
    PrmFDS->FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(GetAppInfoInt(QStringLiteral("CR_CUSTOMER"), 0));
    // Reads ACC_ID from the buffer, so it comes after the assignment above.
    ShowCustomer();
}

// Writes both keys as they stand in the buffer; 0 means no series or no customer and is read back
// as such.
void TCashRegisterPrmForm::SaveParams()
{
    SetAppInfoInt(QStringLiteral("CR_DOCSERIES"), PrmFDS->FieldByName(QStringLiteral("DS_ID")).AsInteger());
    SetAppInfoInt(QStringLiteral("CR_CUSTOMER"), PrmFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger());
}
