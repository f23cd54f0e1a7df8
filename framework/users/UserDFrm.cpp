/*
 * Edits the operators of groups other than 0: a list beside one record, with a child grid of
 * computer names. The constructor wires datasets, fields and controls, FormCreate opens the
 * lookups, and a new record gets defaults and a row for this computer. Typed passwords sit in two
 * blank select columns that the insert and update statements leave out. StorePassword turns them
 * into USER_SALT and USER_KEY; it runs before a post and before the cursor leaves a record, so
 * both ways out meet the same checks. A refusal shows its warning first and then calls Abort,
 * which ends the running operation with EAbort.
 */
#include "UserDFrm.h"

#include "GreyRowDelegate.h"

#include <framework/login/LoginSession.h>
#include <framework/login/OperatorLogin.h>
#include <framework/recordcycle/UserRights.h>

#include <core/data/datasource.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/security/SLib.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A free function has no tr() of its own, so the translation context is named here. Changing the
// name would lose the texts translated under TUserDForm.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TUserDForm", text);
}

// Shared by the check while typing, UserFDSPASSWORD2Validate, and the refusal in StorePassword, so
// both show the same text.
QString NotVerified()
{
    return Tr("Ο κωδικός πρόσβασης δεν επαληθεύτηκε. ");
}

} // namespace

TUserDForm::TUserDForm(QWidget *parent)
    : T_GenDbForm(parent)
    , UserFDS(new TFIBDataSet(this))
    , UserPCFDS(new TFIBDataSet(this))
    , GroupFDS(new TFIBDataSet(this))
    , ActiveLDS(new TLookupDataSet({QStringLiteral("F=Όχι"), QStringLiteral("T=Ναι")}, this))
    , GroupSource(new TDataSource(this))
    , ActiveSource(new TDataSource(this))
    , PCSource(new TDataSource(this))
    , CodeEdt(new TDBEdit(PanData))
    , NameEdt(new TDBEdit(PanData))
    , PasswordEdt(new TDBEdit(PanData))
    , Password2Edt(new TDBEdit(PanData))
    , UserNoEdt(new TDBEdit(PanData))
    , GroupCBox(new TDBLookupComboBox(PanData))
    , ActiveCBox(new TDBLookupComboBox(PanData))
    , PCGrid(new TDBGrid(PanData))
    , RulesLbl(new QLabel(PanData))
{
    setObjectName(QStringLiteral("UserDForm"));
    setWindowTitle(Tr("Χρήστες"));
    SetFormMode(2);

    GroupFDS->setObjectName(QStringLiteral("GroupFDS"));
    GroupFDS->SetTag(-1);
    // Group 0 is left out, so the group box cannot offer it for a user.
    GroupFDS->SetSelectSQL(QStringLiteral("SELECT UG_ID, UG_DESC FROM USERGROUP WHERE UG_ID > 0 ORDER BY UG_ID"));
    GroupSource->SetDataSet(GroupFDS);
    ActiveSource->SetDataSet(ActiveLDS);

    UserFDS->setObjectName(QStringLiteral("UserFDS"));
    // The two empty casts give each buffered record a place for the typed password and its
    // confirmation. The descending order puts users marked T before those marked F.
    UserFDS->SetSelectSQL(QStringLiteral(
        "SELECT U.*, CAST ('' AS VARCHAR(120)) AS PASSWORD, CAST ('' AS VARCHAR(120)) AS PASSWORD2 FROM USERS U "
        "WHERE /*FLT1*/ UG_ID<>0 ORDER BY USER_ACTIVE DESC"));
    UserFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, USER_KEY, USER_SALT, UG_ID, USER_NO, USER_ACTIVE) "
        "VALUES (:USER_ID, :USER_CODE, :USER_NAME, :USER_KEY, :USER_SALT, :UG_ID, :USER_NO, :USER_ACTIVE)"));
    UserFDS->SetModifySQL(QStringLiteral(
        "UPDATE USERS SET USER_CODE = :USER_CODE, USER_NAME = :USER_NAME, USER_KEY = :USER_KEY, "
        "USER_SALT = :USER_SALT, UG_ID = :UG_ID, USER_NO = :USER_NO, USER_ACTIVE = :USER_ACTIVE "
        "WHERE USER_ID = :OLD_USER_ID"));
    UserFDS->SetDeleteSQL(QStringLiteral("DELETE FROM USERS WHERE USER_ID = :OLD_USER_ID"));
    // A refreshed record needs the same two blank columns as the select above, because the edits
    // and StorePassword look them up by name.
    UserFDS->SetRefreshSQL(QStringLiteral(
        "SELECT U.*, CAST ('' AS VARCHAR(120)) AS PASSWORD, CAST ('' AS VARCHAR(120)) AS PASSWORD2 FROM USERS U "
        "WHERE USER_ID = :USER_ID"));
    UserFDS->SetSequence(QStringLiteral("USERS_SEQ"));
    UserFDS->SetSequenceField(QStringLiteral("USER_ID"));
    UserFDS->SetSequenceMode(TFIBDataSet::OnPost);
    UserFDS->AddField(QStringLiteral("USER_CODE"), ftString, 5).SetRequired(true);
    UserFDS->AddField(QStringLiteral("USER_NAME"), ftString, 29);
    UserFDS->AddField(QStringLiteral("UG_ID"), ftInteger).SetRequired(true);
    UserFDS->AddField(QStringLiteral("USER_ACTIVE"), ftString, 1);
    TField &password = UserFDS->AddField(QStringLiteral("PASSWORD"), ftString, MaxPasswordLength);
    password.OnValidate = [this](TField &field) { UserFDSPASSWORDValidate(field); };
    TField &password2 = UserFDS->AddField(QStringLiteral("PASSWORD2"), ftString, MaxPasswordLength);
    password2.OnValidate = [this](TField &field) { UserFDSPASSWORD2Validate(field); };
    // The lookup fields turn keys into text for display: UG_ID into the group's name here, and
    // USER_ACTIVE into Ναι for T or Όχι for F below. Neither text is written back to USERS.
    UserFDS->AddLookupField(QStringLiteral("UG_DESC"), ftString, 19, QStringLiteral("UG_ID"), GroupFDS,
                            QStringLiteral("UG_ID"), QStringLiteral("UG_DESC"));
    UserFDS->AddLookupField(QStringLiteral("ACTIVE_TEXT"), ftString, 10, QStringLiteral("USER_ACTIVE"), ActiveLDS,
                            QStringLiteral("Key"), QStringLiteral("Value"));
    // A typed password would stay behind unsaved when the cursor moves on, so it is checked and
    // stored first. An Abort from here keeps the cursor on the user.
    UserFDS->BeforeScroll = [](TDataSet &ds) { StorePassword(ds); };
    UserFDS->Loaded();
    MasterSource().SetDataSet(UserFDS);

    UserPCFDS->setObjectName(QStringLiteral("UserPCFDS"));
    UserPCFDS->SetSelectSQL(QStringLiteral("SELECT * FROM USERPC WHERE USER_ID = :USER_ID ORDER BY UPC_ID"));
    UserPCFDS->SetInsertSQL(
        QStringLiteral("INSERT INTO USERPC (UPC_ID, UPC_NAME, USER_ID) VALUES (:UPC_ID, :UPC_NAME, :USER_ID)"));
    UserPCFDS->SetModifySQL(QStringLiteral("UPDATE USERPC SET UPC_NAME = :UPC_NAME WHERE UPC_ID = :OLD_UPC_ID"));
    UserPCFDS->SetDeleteSQL(QStringLiteral("DELETE FROM USERPC WHERE UPC_ID = :OLD_UPC_ID"));
    UserPCFDS->SetSequence(QStringLiteral("USERPC_SEQ"));
    UserPCFDS->SetSequenceField(QStringLiteral("UPC_ID"));
    UserPCFDS->SetSequenceMode(TFIBDataSet::OnPost);
    UserPCFDS->AddField(QStringLiteral("UPC_NAME"), ftString, 64);
    // The select's :USER_ID comes from the current user through this source, so the computers grid
    // follows the list.
    UserPCFDS->SetDataSource(&MasterSource());
    UserPCFDS->Loaded();
    PCSource->SetDataSet(UserPCFDS);

    // Serves both datasets. A new computer row draws its UPC_ID at once; a new user starts active,
    // with number 1 and in group 1.
    FormAction().OnDefaultValues = [this](TDataSet &ds) {
        if (&ds == UserPCFDS)
            UserPCFDS->AssignNextSequence();
        if (&ds != UserFDS)
            return;
        ds.FieldByName(QStringLiteral("USER_ACTIVE")).SetAsString(QStringLiteral("T"));
        ds.FieldByName(QStringLiteral("USER_NO")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("UG_ID")).SetAsInteger(1);
    };
    // The order matters: a refused group change aborts before StorePassword has written a new salt
    // and key into the record.
    FormAction().BeforePost = [this](bool &) {
        RefuseOwnGroupChange(*UserFDS, CurrentLoginSession());
        StorePassword(*UserFDS);
        // A computers row added but never typed into is not saved.
        if (UserPCFDS->State() == dsInsert && !UserPCFDS->Modified())
            UserPCFDS->Cancel();
    };
    FormAction().OnRecordChanged = [this](TRecordState mode) {
        if (mode == rsInsert)
            AddThisComputer();
    };

    MasterGrid->AddColumn(QStringLiteral("USER_CODE"), Tr("Κωδικός"), 60);
    MasterGrid->AddColumn(QStringLiteral("USER_NAME"), Tr("Όνομα"), 180);
    MasterGrid->AddColumn(QStringLiteral("UG_DESC"), Tr("Ομάδα"), 120);
    // The new delegate wraps the grid's own one and asks for each row whether its user is
    // inactive. ValueAt takes the row number, so the answer does not depend on the current record.
    // With the field missing or the dataset closed, no row counts as inactive.
    MasterGrid->setItemDelegate(new TGreyRowDelegate(MasterGrid->itemDelegate(), [this](int row) {
        const TField *active = UserFDS->FindField(QStringLiteral("USER_ACTIVE"));
        return active && UserFDS->Active() && UserFDS->ValueAt(row, *active).toString() == u"F";
    }, MasterGrid));

    const QList<QPair<TDBEdit *, QString>> edits = {{CodeEdt, QStringLiteral("USER_CODE")},
                                                    {NameEdt, QStringLiteral("USER_NAME")},
                                                    {PasswordEdt, QStringLiteral("PASSWORD")},
                                                    {Password2Edt, QStringLiteral("PASSWORD2")},
                                                    {UserNoEdt, QStringLiteral("USER_NO")}};
    for (const auto &[edit, field] : edits) {
        edit->setObjectName(field);
        edit->SetDataSource(&MasterSource());
        edit->SetDataField(field);
    }
    // The limits equal the sizes of the USER_CODE and USER_NAME fields declared above; change them
    // together.
    CodeEdt->setMaxLength(5);
    NameEdt->setMaxLength(29);
    for (TDBEdit *edit : {PasswordEdt, Password2Edt}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(MaxPasswordLength);
    }
    GroupCBox->SetDataSource(&MasterSource());
    GroupCBox->SetDataField(QStringLiteral("UG_ID"));
    GroupCBox->SetListSource(GroupSource);
    GroupCBox->SetKeyField(QStringLiteral("UG_ID"));
    GroupCBox->SetListField(QStringLiteral("UG_DESC"));
    ActiveCBox->SetDataSource(&MasterSource());
    ActiveCBox->SetDataField(QStringLiteral("USER_ACTIVE"));
    ActiveCBox->SetListSource(ActiveSource);
    ActiveCBox->SetKeyField(QStringLiteral("Key"));
    ActiveCBox->SetListField(QStringLiteral("Value"));
    PCGrid->SetDataSource(PCSource);
    PCGrid->AddColumn(QStringLiteral("UPC_NAME"), QStringLiteral("PC"), 200);
    RulesLbl->setText(Tr("1. Ελάχιστο μήκος κωδικού 4 χαρακτήρες") + u'\n'
                      + Tr("2. Ειδικοί χαρακτήρες που επιτρέπονται ( ) ! @ # $ & - .") + u'\n'
                      + Tr("3. Υποστήριξη πεζών και κεφαλαίων γραμμάτων") + u'\n'
                      + Tr("4. Υποστήριξη μόνο λατινικών χαρακτήρων"));

    auto *form = new QFormLayout;
    form->addRow(Tr("Κωδικός"), CodeEdt);
    form->addRow(Tr("Όνομα"), NameEdt);
    form->addRow(Tr("Ομάδα"), GroupCBox);
    form->addRow(Tr("Κωδικός πρόσβασης"), PasswordEdt);
    form->addRow(Tr("Επαλήθευση κωδικού"), Password2Edt);
    form->addRow(Tr("Ενεργός"), ActiveCBox);
    form->addRow(Tr("α/α (POS)"), UserNoEdt);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(RulesLbl);
    layout->addWidget(PCGrid, 1);
}

TUserDForm::~TUserDForm() = default;

// The constructor only sets up GroupFDS and ActiveLDS. They are opened here because the two combo
// boxes and the lookup fields UG_DESC and ACTIVE_TEXT read their rows from them.
void TUserDForm::FormCreate()
{
    SetFormOpenMode(1);
    T_GenDbForm::FormCreate();
    GroupFDS->Open();
    ActiveLDS->Open();
}

// Takes the Down key for the computers grid and leaves other keys to the base form. With 2
// computers, Down on record 2 adds a row, while on record 1 it goes on to the base form. A
// computer row belongs to a user, so nothing is added while the user list is empty.
bool TUserDForm::FormKeyDown(QKeyEvent *event)
{
    QWidget *focused = QApplication::focusWidget();
    // The focus may sit on a child widget of the grid, such as a cell editor, so descendants count
    // as the grid too.
    const bool inGrid = focused && (focused == PCGrid || PCGrid->isAncestorOf(focused));
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && inGrid && UserPCFDS->Active()
        && !UserFDS->IsEmpty() && (UserPCFDS->IsEmpty() || UserPCFDS->RecNo() == UserPCFDS->RecordCount())) {
        // An untouched new row stays the only new one.
        if (UserPCFDS->State() != dsInsert || UserPCFDS->Modified())
            UserPCFDS->Append();
        // The key is used up even when no row was added, so Down on an untouched new row does not
        // reach the base form.
        return true;
    }
    return T_GenDbForm::FormKeyDown(event);
}

// Does nothing when the computers dataset is closed or already has rows. The row is posted at
// once, so it is no longer in insert state when BeforePost looks for an untouched new row to
// cancel.
void TUserDForm::AddThisComputer()
{
    if (!UserPCFDS->Active() || !UserPCFDS->IsEmpty())
        return;
    UserPCFDS->Append();
    UserPCFDS->FieldByName(QStringLiteral("UPC_NAME")).SetAsString(GetPCName());
    UserPCFDS->Post();
}

// Group 0 is exempt, and a record in insert state cannot be the operator's own, so only an edit is
// checked. Example: operator 7 of group 1 sets his own UG_ID to 3; the ids match and 3 differs
// from the old 1, so he is warned and the post is aborted. The same change on user 8 passes.
void TUserDForm::RefuseOwnGroupChange(TDataSet &users, const TLoginSession &session)
{
    if (session.UserGroupId == 0 || users.State() != dsEdit)
        return;
    const TField &group = users.FieldByName(QStringLiteral("UG_ID"));
    // The old value is the one from before the edit, so choosing another group and then going back
    // to the first is no change.
    if (users.FieldByName(QStringLiteral("USER_ID")).AsInteger() != session.UserId || group.Value().toInt() == group.OldValue().toInt())
        return;
    ShowMessageKind(OwnGroupRightsRefusal(), QString(), MessageIcon::Warning);
    Abort();
}

// An empty password fails on length. "abcδ" has the 4 characters but fails on the δ, while "abcd"
// passes.
bool TUserDForm::MeetsMinimumRules(const QString &password)
{
    if (password.size() < 4)
        return false;
    return std::none_of(password.cbegin(), password.cend(), [](QChar c) { return IsNonAsciiChar(c); });
}

// Warns and sends the focus back without an Abort, so the typed value stays in the field.
void TUserDForm::UserFDSPASSWORDValidate(TField &field)
{
    if (MeetsMinimumRules(field.AsString()))
        return;
    ShowMessageKind(Tr("Ο κωδικός πρόσβασης δεν πληρεί τις ελάχιστες απαιτήσεις. "), QString(), MessageIcon::Warning);
    // The focus is set from the event loop, after the current focus change has finished, which
    // would otherwise take it away again. With the edit as the timer's context, the call is
    // dropped if the edit is destroyed first.
    QTimer::singleShot(0, PasswordEdt, [edit = PasswordEdt] { edit->setFocus(); });
}

// Compares with the password field of the same record and only warns; the refusal of an
// unconfirmed password is left to StorePassword.
void TUserDForm::UserFDSPASSWORD2Validate(TField &field)
{
    if (field.AsString() != field.DataSet()->FieldByName(QStringLiteral("PASSWORD")).AsString())
        ShowMessageKind(NotVerified(), QString(), MessageIcon::Warning);
}

// Works on the dataset alone, without the form, so the BeforeScroll handler and the tests can call
// it directly. A closed or empty dataset has no user to check and passes.
void TUserDForm::StorePassword(TDataSet &users)
{
    if (!users.Active() || users.IsEmpty())
        return;
    const QString password = users.FieldByName(QStringLiteral("PASSWORD")).AsString();
    if (password != users.FieldByName(QStringLiteral("PASSWORD2")).AsString()) {
        ShowMessageKind(NotVerified(), QString(), MessageIcon::Warning);
        Abort();
    }
    // Both fields are empty here, since they were found equal. For a user who has a key this means
    // the password is unchanged, so salt and key stay; without a key he may not be left or posted.
    if (password.isEmpty()) {
        if (users.FieldByName(QStringLiteral("USER_KEY")).AsString().isEmpty()) {
            ShowMessageKind(Tr("Δεν έχει ορισθεί κωδικός πρόσβασης. "), QString(), MessageIcon::Warning);
            Abort();
        }
        return;
    }
    // Salt and key can be written only in edit or insert state; a record already in one of them is
    // left as it is.
    if (users.State() != dsEdit && users.State() != dsInsert)
        users.Edit();
    // The key is computed from the password and this salt, so the two must be written together. A
    // fresh salt each time makes the same password give a different key.
    const QString salt = RandomString(16);
    users.FieldByName(QStringLiteral("USER_SALT")).SetAsString(salt);
    users.FieldByName(QStringLiteral("USER_KEY")).SetAsString(EncodeUserKey(OperatorPasswordHash(password, salt)));
    TField &typed = users.FieldByName(QStringLiteral("PASSWORD"));
    TField &confirmed = users.FieldByName(QStringLiteral("PASSWORD2"));
    // The validators are taken off while the fields are emptied, because an empty password fails
    // the length rule and would raise a warning after a successful change. They are put back for
    // the next typed password.
    const auto validate = typed.OnValidate;
    const auto validate2 = confirmed.OnValidate;
    typed.OnValidate = nullptr;
    confirmed.OnValidate = nullptr;
    typed.Clear();
    confirmed.Clear();
    typed.OnValidate = validate;
    confirmed.OnValidate = validate2;
}
