/*
 * Builds four maintenance forms over database tables: payment modes, bank cards, coin and note
 * values, and items unknown to the POS. Each constructor gives its dataset the SQL and fields
 * first and calls Loaded after them; the first three take their write statements from
 * SetTableStatements, while the last only supplies a delete. The payment mode form also has boxes
 * and lists that are not bound to fields: FormCreate fills the lists, LoadParams copies the row
 * into the controls, SaveParams copies them back, and boxClicked marks the record as changed.
 */
#include "PayModeForms.h"

#include <framework/recordforms/TableStatements.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormAction.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Makes an edit bound to one field and named after it, such as EdPM_CODE. It has no parent until
// the caller puts it in a layout.
TDBEdit *Edit(TDataSource &source, const QString &field)
{
    auto *edit = new TDBEdit;
    edit->setObjectName(QStringLiteral("Ed") + field);
    edit->SetDataSource(&source);
    edit->SetDataField(field);
    return edit;
}

QString PayModeFlag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

// The columns handed to SetTableStatements, without the key PM_ID, which is passed separately.
// Each column that SaveParams or the default values write is listed, and a newly edited column has
// to be added here as well.
QStringList PayModeColumns()
{
    return {QStringLiteral("PM_CODE"),        QStringLiteral("PM_DESC"),    QStringLiteral("CUR_ID"),
            QStringLiteral("PM_READCARD"),    QStringLiteral("PM_NO"),      QStringLiteral("PM_KEY"),
            QStringLiteral("PM_READACCOUNT"), QStringLiteral("PM_REQUEST"), QStringLiteral("PM_VOID"),
            QStringLiteral("PL_ID"),          QStringLiteral("PM_FLAG"),    QStringLiteral("PK_ID"),
            QStringLiteral("PM_GLTRCODE"),    QStringLiteral("PM_GLCODE"),  QStringLiteral("PM_GLACC"),
            QStringLiteral("PMT_CODE"),       QStringLiteral("PM_ENABLEPOS"), QStringLiteral("PM_PRELOADED")};
}

TPaymodeForm::TPaymodeForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PayModeFDS(new TFIBDataSet(this))
    , OverpayBox(new QCheckBox(tr("Δυνατότητα υπέρβασης πληρωτέου")))
    , EnablePosBox(new QCheckBox(tr("Δυνατότητα σύνδεσης με POS")))
    , PreloadedBox(new QCheckBox(tr("Δυνατότητα προφόρτωσης")))
    , PayKindList(new QComboBox)
    , CurrencyList(new QComboBox)
    , RequestList(new QComboBox)
    , MyDataList(new QComboBox)
{
    setObjectName(QStringLiteral("PaymodeForm"));
    setWindowTitle(tr("Τρόποι Πληρωμής"));
    PayModeFDS->setObjectName(QStringLiteral("PayModeFDS"));
    // Only some of the columns are declared with AddField below. Others, such as PM_FLAG and
    // PM_REQUEST, are read by name in LoadParams and rely on the star in this select.
    PayModeFDS->SetSelectSQL(QStringLiteral("SELECT * FROM PAYMODE PM /*FLT1*/ ORDER BY /*ORD1*/ PM.PM_CODE"));
    SetTableStatements(*PayModeFDS, QStringLiteral("PAYMODE"), QStringLiteral("PM_ID"), PayModeColumns(),
                       QStringLiteral("PAYMODE_SEQ"));
    PayModeFDS->AddField(QStringLiteral("PM_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PM_CODE"), ftInteger).SetRequired(true);
    PayModeFDS->FieldByName(QStringLiteral("PM_CODE")).SetDisplayLabel(tr("Κωδ"));
    PayModeFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29).SetRequired(true);
    PayModeFDS->FieldByName(QStringLiteral("PM_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    PayModeFDS->AddField(QStringLiteral("CUR_ID"), ftInteger).SetRequired(true);
    // Required, yet this form sets no default for it, so the user has to pick a payment kind for a
    // new mode. CUR_ID, by contrast, starts at 1.
    PayModeFDS->AddField(QStringLiteral("PK_ID"), ftInteger).SetRequired(true);
    // Mode 1, cash, cannot be deleted.
    PayModeFDS->BeforeDelete = [](TDataSet &row) {
        // The test is on the key and not on PM_CODE, so giving the mode another code does not lift
        // the protection. Abort stops the delete before it reaches the database.
        if (row.FieldByName(QStringLiteral("PM_ID")).AsInteger() == 1)
            Abort();
    };
    PayModeFDS->Loaded();
    MasterSource().SetDataSet(PayModeFDS);
    MasterGrid->SetColumns({{QStringLiteral("PM_CODE"), tr("Κωδ"), 50, true},
                            {QStringLiteral("PM_DESC"), tr("Περιγραφή"), 180, true}});

    // The position in this list is the number stored in PM_REQUEST: 0 for no question, 1 credit
    // card, 2 customer details, 3 credit coupons. Reordering the entries would change the meaning
    // of saved rows, so new ones belong at the end.
    RequestList->addItems({tr("Όχι"), tr("Πιστωτική Κάρτα"), tr("Στοιχεία Πελάτη"), tr("Πιστωτικά Kουπόνια")});
    // activated and clicked are raised by the user's own action, not by setCurrentIndex or
    // setChecked, so filling the controls from a row does not mark it as changed.
    for (QComboBox *list : {PayKindList, CurrencyList, RequestList, MyDataList})
        connect(list, &QComboBox::activated, this, &TPaymodeForm::boxClicked);
    for (QCheckBox *box : {OverpayBox, EnablePosBox, PreloadedBox})
        connect(box, &QCheckBox::clicked, this, &TPaymodeForm::boxClicked);
    PayKindList->setObjectName(QStringLiteral("PayKindList"));
    CurrencyList->setObjectName(QStringLiteral("CurrencyList"));
    OverpayBox->setObjectName(QStringLiteral("OverpayBox"));

    auto *pages = new QTabWidget(PanData);
    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    TDataSource &source = MasterSource();
    form->addRow(tr("Κωδικός"), Edit(source, QStringLiteral("PM_CODE")));
    form->addRow(tr("Περιγραφή"), Edit(source, QStringLiteral("PM_DESC")));
    form->addRow(tr("Κίνηση Πληρωμής"), PayKindList);
    form->addRow(tr("Νόμισμα"), CurrencyList);
    form->addRow(tr("Ερώτηση Στοιχείων"), RequestList);
    form->addRow(QString(), OverpayBox);
    form->addRow(tr("Κωδ. κιν. Λογιστικής"), Edit(source, QStringLiteral("PM_GLTRCODE")));
    form->addRow(tr("Κωδικός Λογιστικής"), Edit(source, QStringLiteral("PM_GLCODE")));
    form->addRow(tr("Κωδικός Συν/νου"), Edit(source, QStringLiteral("PM_GLACC")));
    form->addRow(QString(), new QLabel(tr("Συνθετικά :\r\n\r\nA = Κωδ. Λογ/μού Σειράς\r\nI = Τράπεζα")));
    // Kept by the mode without being shown while the record is edited.
    for (QCheckBox *box : {EnablePosBox, PreloadedBox}) {
        // These two boxes are in no layout, so they need an explicit parent to be owned.
        // LoadParams and SaveParams still carry their values, which is how a hidden setting
        // survives an edit.
        box->setParent(general);
        box->hide();
    }
    pages->addTab(general, tr("Γενικά"));
    auto *mydata = new QWidget;
    auto *mydataForm = new QFormLayout(mydata);
    mydataForm->addRow(tr("Τρόπος πληρωμής"), MyDataList);
    pages->addTab(mydata, tr("Ηλεκτρονικά Βιβλία ΑΑΔΕ"));
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    TFormAction &action = FormAction();
    // The handler already present is kept inside the new one and runs first, so its defaults still
    // apply and the values below win where both set the same field.
    action.OnDefaultValues = [inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        row.FieldByName(QStringLiteral("CUR_ID")).SetAsInteger(1);
        row.FieldByName(QStringLiteral("PM_READCARD")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("PM_READACCOUNT")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("PM_FLAG")).SetAsInteger(0);
    };
}

TPaymodeForm::~TPaymodeForm() = default;

// Expects a query whose first column is the key and whose second is the text. The key becomes the
// item's data, which LoadParams searches and SaveParams writes; with withCode set, key 3 and text
// Cash read "3 - Cash". Clearing first keeps a second call from doubling the entries, and an error
// partway leaves the rows read so far.
void TPaymodeForm::fillList(QComboBox *list, const QString &sql, bool withCode)
{
    list->clear();
    try {
        fb::Query rows(&IBTransaction(), sql);
        rows.execute();
        while (rows.next()) {
            const QVariant key = rows.value(0);
            const QString text = rows.value(1).toString();
            list->addItem(withCode ? key.toString() + QStringLiteral(" - ") + text : text, key);
        }
    } catch (const std::exception &) {
        // A table that is not there leaves the list empty.
    }
}

// The lists are filled before the base method runs, because LoadParams finds entries by key and
// could select nothing in an empty list.
void TPaymodeForm::FormCreate()
{
    fillList(PayKindList,
             QStringLiteral("SELECT PK_ID, PK_DESC FROM PAYKIND WHERE PK_TYPE IN (1, 2) ORDER BY PK_TYPE DESC, PK_ID"),
             true);
    fillList(CurrencyList, QStringLiteral("SELECT CUR_ID, CUR_DESC FROM CURRENCY ORDER BY CUR_ID"), false);
    MyDataList->clear();
    // The first entry carries an empty string and stands for no method; SaveParams turns it into a
    // null PMT_CODE.
    MyDataList->addItem(QStringLiteral("-"), QString());
    // RDB$RELATIONS is Firebird's own catalogue of tables. Where MYDATA_PAYMENTS does not exist,
    // the list keeps its single "-" entry.
    if (fb::SelectValue(IBTransaction(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                        "WHERE RDB$RELATION_NAME = 'MYDATA_PAYMENTS'"))
            .toInt()
        > 0) {
        // fillList clears the list it is given, which would remove the "-" entry, so the methods
        // are read into a temporary box and appended from there.
        QComboBox methods;
        fillList(&methods, QStringLiteral("SELECT PMT_CODE, PMT_NAME FROM MYDATA_PAYMENTS ORDER BY PMT_CODE"), true);
        for (int i = 0; i < methods.count(); ++i)
            MyDataList->addItem(methods.itemText(i), methods.itemData(i));
    }
    T_DualParamForm::FormCreate();
}

// The boxes and lists write nothing to the dataset until SaveParams, so the form has to be told
// that there is something to save. Changes made while a record is loading do not count.
void TPaymodeForm::boxClicked()
{
    if (!Loading())
        SetModified(true);
}

void TPaymodeForm::LoadParams()
{
    TDataSet &row = *PayModeFDS;
    // Only the lowest bit matters: a PM_FLAG of 3 ticks the box, since 3 & 1 is 1, and a 2 leaves
    // it clear.
    OverpayBox->setChecked(row.FieldByName(QStringLiteral("PM_FLAG")).AsInteger() & 1);
    EnablePosBox->setChecked(row.FieldByName(QStringLiteral("PM_ENABLEPOS")).AsString() == u"T");
    PreloadedBox->setChecked(row.FieldByName(QStringLiteral("PM_PRELOADED")).AsString() == u"T");
    // A key that is not in the list gives index -1 and an empty selection. SaveParams skips a list
    // in that state, so the row keeps the key it had.
    PayKindList->setCurrentIndex(PayKindList->findData(row.FieldByName(QStringLiteral("PK_ID")).Value()));
    CurrencyList->setCurrentIndex(CurrencyList->findData(row.FieldByName(QStringLiteral("CUR_ID")).Value()));
    const TField &request = row.FieldByName(QStringLiteral("PM_REQUEST"));
    // A null PM_REQUEST is shown as the first entry, and saving then stores it as 0.
    RequestList->setCurrentIndex(request.IsNull() ? 0 : request.AsInteger());
    // A null or unknown code falls back to the "-" entry at index 0, so this list always has a
    // selection and SaveParams needs no index check for it.
    const int method = MyDataList->findData(row.FieldByName(QStringLiteral("PMT_CODE")).AsString());
    MyDataList->setCurrentIndex(method < 0 ? 0 : method);
}

void TPaymodeForm::SaveParams()
{
    TDataSet &row = *PayModeFDS;
    // Only the overpayment bit is kept.
    row.FieldByName(QStringLiteral("PM_FLAG")).SetAsInteger(OverpayBox->isChecked() ? 1 : 0);
    // Anything but T was loaded as unticked, so a null flag comes out of a save as F.
    row.FieldByName(QStringLiteral("PM_ENABLEPOS")).SetAsString(PayModeFlag(EnablePosBox->isChecked()));
    row.FieldByName(QStringLiteral("PM_PRELOADED")).SetAsString(PayModeFlag(PreloadedBox->isChecked()));
    if (PayKindList->currentIndex() >= 0)
        row.FieldByName(QStringLiteral("PK_ID")).SetValue(PayKindList->currentData());
    if (CurrencyList->currentIndex() >= 0)
        row.FieldByName(QStringLiteral("CUR_ID")).SetValue(CurrencyList->currentData());
    if (RequestList->currentIndex() >= 0)
        row.FieldByName(QStringLiteral("PM_REQUEST")).SetAsInteger(RequestList->currentIndex());
    const QString method = MyDataList->currentData().toString();
    // The column is set to null rather than to an empty string when no method is chosen.
    if (method.isEmpty())
        row.FieldByName(QStringLiteral("PMT_CODE")).Clear();
    else
        row.FieldByName(QStringLiteral("PMT_CODE")).SetAsString(method);
}

// Works on the DataTable of T_AuxForm and adds no controls of its own: the columns, their labels
// and the defaults for new rows are all it contributes. A further column has to go into the
// select, the SetTableStatements list and the AddField calls alike.
TCreditCardForm::TCreditCardForm(QWidget *parent)
    : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("CreditCardForm"));
    setWindowTitle(tr("Τραπεζικές Κάρτες"));
    DataTable->SetSelectSQL(QStringLiteral("SELECT CC_ID, CC_CODE, CC_DESC, CC_MASK, CC_ACCEPT, CC_INSTALMENT "
                                           "FROM CREDITCARD /*FLT1*/ ORDER BY /*ORD1*/ CC_CODE"));
    SetTableStatements(*DataTable, QStringLiteral("CREDITCARD"), QStringLiteral("CC_ID"),
                       {QStringLiteral("CC_CODE"), QStringLiteral("CC_DESC"), QStringLiteral("CC_MASK"),
                        QStringLiteral("CC_ACCEPT"), QStringLiteral("CC_INSTALMENT")},
                       QStringLiteral("CREDITCARD_SEQ"));
    DataTable->AddField(QStringLiteral("CC_ID"), ftInteger).SetVisible(false);
    DataTable->AddField(QStringLiteral("CC_CODE"), ftString, 9).SetRequired(true);
    DataTable->FieldByName(QStringLiteral("CC_CODE")).SetDisplayLabel(tr("Κωδικός"));
    DataTable->AddField(QStringLiteral("CC_DESC"), ftString, 21).SetRequired(true);
    DataTable->FieldByName(QStringLiteral("CC_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    DataTable->AddField(QStringLiteral("CC_MASK"), ftString, 16).SetRequired(true);
    DataTable->FieldByName(QStringLiteral("CC_MASK")).SetDisplayLabel(tr("Μορφή Κωδικού"));
    TField &accept = DataTable->AddField(QStringLiteral("CC_ACCEPT"), ftString, 1);
    accept.SetRequired(true);
    accept.SetDisplayLabel(tr("Αποδεκτή"));
    DataTable->AddField(QStringLiteral("CC_INSTALMENT"), ftInteger).SetDisplayLabel(tr("Δόσεις"));
    DataTable->Loaded();
    TFormAction &action = FormAction();
    action.OnDefaultValues = [inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        // With the mask and the accepted flag filled in, the required fields left for the user in
        // a new row are the code and the description.
        row.FieldByName(QStringLiteral("CC_ACCEPT")).SetAsString(QStringLiteral("T"));
        row.FieldByName(QStringLiteral("CC_MASK")).SetAsString(QStringLiteral("*"));
        row.FieldByName(QStringLiteral("CC_INSTALMENT")).SetAsInteger(0);
    };
}

TCreditCardForm::~TCreditCardForm() = default;

// The table has a single visible column, and rows are listed in the order of the hidden key CO_ID,
// not by value. CO_VALUE is required and gets no default here, so each new row needs a typed
// amount.
TCoinForm::TCoinForm(QWidget *parent)
    : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("CoinForm"));
    setWindowTitle(tr("Χαρτονιμίσματα - Κέρματα"));
    DataTable->SetSelectSQL(QStringLiteral("SELECT CO_ID, CO_VALUE FROM COIN /*FLT1*/ ORDER BY /*ORD1*/ CO_ID"));
    SetTableStatements(*DataTable, QStringLiteral("COIN"), QStringLiteral("CO_ID"), {QStringLiteral("CO_VALUE")},
                       QStringLiteral("COIN_SEQ"));
    DataTable->AddField(QStringLiteral("CO_ID"), ftInteger).SetVisible(false);
    TField &value = DataTable->AddField(QStringLiteral("CO_VALUE"), ftBCD, 2);
    value.SetRequired(true);
    value.SetDisplayLabel(tr("Αξία Νομίσματος"));
    // Affects display only: a stored 0.5 is shown as 0.50 €.
    value.SetDisplayFormat(QStringLiteral("0.00 €"));
    DataTable->Loaded();
}

TCoinForm::~TCoinForm() = default;

// A list for looking through and deleting only. The table is used without a key, so the delete
// compares all five columns; IS NOT DISTINCT FROM lets a row with a null operator match, which a
// plain equals sign would not. ROWS 1 keeps identical rows apart: with two equal rows, one delete
// removes one of them.
TPosItemUnKnownForm::TPosItemUnKnownForm(QWidget *parent)
    : T_GenDbForm(parent)
    , UnknownFDS(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("PosItemUnKnownForm"));
    setWindowTitle(tr("Άγνωστα είδη"));
    SetFormMode(3);
    SetFormOpenMode(1);
    UnknownFDS->setObjectName(QStringLiteral("UnknownFDS"));
    UnknownFDS->SetSelectSQL(QStringLiteral("SELECT PI_BARCODE, PI_POS, PI_DATE, PI_TIME, PI_OPERATOR FROM POSITEMUNKNOWN "
                                            "/*FLT1*/ ORDER BY /*ORD1*/ PI_DATE DESC, PI_TIME DESC"));
    // The row is its own key: one row that equals it in every column goes.
    UnknownFDS->SetDeleteSQL(QStringLiteral(
        "DELETE FROM POSITEMUNKNOWN WHERE PI_BARCODE = :OLD_PI_BARCODE AND PI_POS = :OLD_PI_POS "
        "AND PI_DATE = :OLD_PI_DATE AND PI_TIME = :OLD_PI_TIME "
        "AND PI_OPERATOR IS NOT DISTINCT FROM :OLD_PI_OPERATOR ROWS 1"));
    UnknownFDS->AddField(QStringLiteral("PI_BARCODE"), ftString, 15).SetDisplayLabel(tr("BarCode"));
    UnknownFDS->AddField(QStringLiteral("PI_POS"), ftInteger).SetDisplayLabel(tr("POS"));
    UnknownFDS->AddField(QStringLiteral("PI_DATE"), ftDate).SetDisplayLabel(tr("Ημερομηνία"));
    UnknownFDS->AddField(QStringLiteral("PI_TIME"), ftTime).SetDisplayLabel(tr("Ώρα"));
    UnknownFDS->AddField(QStringLiteral("PI_OPERATOR"), ftInteger).SetDisplayLabel(tr("Χειριστής"));
    // Must come after the AddField calls, since it locks only the fields that exist by then.
    for (TField *field : UnknownFDS->Fields())
        field->SetReadOnly(true);
    // Stops an insert whichever way it is started; disabling RecNew and hiding ToolNew below only
    // takes the commands away from the user.
    UnknownFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    UnknownFDS->Loaded();
    MasterSource().SetDataSet(UnknownFDS);
    RecNew->setEnabled(false);
    ToolNew->hide();
}

TPosItemUnKnownForm::~TPosItemUnKnownForm() = default;
