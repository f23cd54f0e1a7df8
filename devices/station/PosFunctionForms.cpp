/*
 * Sets up three windows over rows that already exist: the virtual keys with their macros, the
 * special functions with their commands, and the rights of the operator groups. The constructors
 * lay down the SQL, fields, hooks and grids, and all three abort inserts and deletes at the
 * dataset. Key presses arrive in CMChildKey, which opens the help list on F2 or F4 and hands the
 * chosen text to the editor, while keys it does not use go on to the base class. Two steps repair
 * stored data: FormCreate restores the built-in commands before the base class starts, and
 * CompleteRights fills in missing rights after the window is shown.
 */
#include "PosFunctionForms.h"

#include "PosKeyRules.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/UserRights.h>
#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/WindowsKeys.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Windows virtual-key codes, to be compared with the result of WindowsKeyCode and not with Qt::Key
// values.
constexpr int KeyF2 = 113;
constexpr int KeyF4 = 115;

// The widget and its parents up to the grid: is the focus in it?
bool Inside(QWidget *focused, QWidget *widget)
{
    // Climbs the parent chain because the focus may sit in a child such as a cell editor. The
    // widget itself counts as inside, and a null focus skips the loop and gives false.
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (w == widget)
            return true;
    }
    return false;
}

} // namespace

TMacroFunctionForm::TMacroFunctionForm(QWidget *parent)
    : T_GenDbForm(parent)
    , VKeyFDS(new TFIBDataSet(this))
    , DataMemo(new TDBMemo)
{
    setObjectName(QStringLiteral("MacroFunctionForm"));
    setWindowTitle(tr("Virtual Keys"));
    SetFormMode(2);
    SetFormOpenMode(1);
    VKeyFDS->setObjectName(QStringLiteral("VKeyFDS"));
    VKeyFDS->SetSelectSQL(
        QStringLiteral("SELECT VK_ID, VK_KEY, VK_DESC, VK_DATA FROM VKEY /*FLT1*/ ORDER BY /*ORD1*/ VK_ID"));
    // Only the description and the macro are written back; VK_ID and VK_KEY identify the key and
    // stay as they are.
    VKeyFDS->SetModifySQL(
        QStringLiteral("UPDATE VKEY SET VK_DESC = :VK_DESC, VK_DATA = :VK_DATA WHERE VK_ID = :OLD_VK_ID"));
    // Sets VK_DESC to itself, so even this statement leaves the row in place.
    VKeyFDS->SetDeleteSQL(QStringLiteral("UPDATE VKEY SET VK_DESC = VK_DESC WHERE VK_ID = :OLD_VK_ID"));
    VKeyFDS->SetRefreshSQL(
        QStringLiteral("SELECT VK_ID, VK_KEY, VK_DESC, VK_DATA FROM VKEY WHERE VK_ID = :VK_ID"));
    VKeyFDS->AddField(QStringLiteral("VK_ID"), ftInteger).SetDisplayLabel(tr("Key"));
    VKeyFDS->FieldByName(QStringLiteral("VK_ID")).SetReadOnly(true);
    VKeyFDS->AddField(QStringLiteral("VK_DESC"), ftString, 29).SetDisplayLabel(tr("Περιγραφή"));
    VKeyFDS->AddField(QStringLiteral("VK_KEY"), ftString, 29).SetDisplayLabel(tr("Virtual Key"));
    VKeyFDS->FieldByName(QStringLiteral("VK_KEY")).SetReadOnly(true);
    TField &data = VKeyFDS->AddField(QStringLiteral("VK_DATA"), ftString, 255);
    data.SetDisplayLabel(tr("Συνάρτηση"));
    // Hooked to the field and not to the memo, so the check does not depend on which control
    // supplied the text.
    data.OnValidate = [this](TField &field) { DataValidate(field); };
    // The keys of the groups' maps that run the virtual key (its name is only the
    // internal one): read once, when the list is first shown.
    VKeyFDS->AddField(QStringLiteral("PK_KEYS"), ftString, 255, fkCalculated);
    // The optional tells "not read yet" from "read, but nothing mapped": an empty hash is kept too
    // and not queried again. Nothing resets it, so a mapping changed elsewhere appears only in a
    // newly created window. A virtual key without an entry gets an empty text.
    VKeyFDS->OnCalcFields = [this](TDataSet &ds) {
        if (!m_mappedKeys)
            m_mappedKeys = ReadMappedKeys();
        ds.FieldByName(QStringLiteral("PK_KEYS"))
            .SetAsString(m_mappedKeys->value(ds.FieldByName(QStringLiteral("VK_ID")).AsInteger()));
    };
    // Refusing at the dataset keeps the set of keys fixed whatever control asks; the disabled
    // actions further down only keep the user from trying.
    VKeyFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    VKeyFDS->BeforeDelete = [](TDataSet &) { Abort(); };
    VKeyFDS->Loaded();
    MasterSource().SetDataSet(VKeyFDS);
    MasterGrid->SetColumns({ { QStringLiteral("VK_ID"), tr("Key"), 50, true },
        { QStringLiteral("VK_DESC"), tr("Περιγραφή"), 180, true },
        { QStringLiteral("VK_KEY"), tr("Virtual Key"), 120, true },
        { QStringLiteral("PK_KEYS"), tr("Πλήκτρα"), 160, true } });
    MasterGrid->setToolTip(tr("F2: Διαθέσιμες συναρτήσεις\r\nF4: Διαθέσιμες εντολές"));

    auto *layout = new QVBoxLayout(PanData);
    auto *form = new QFormLayout;
    auto *id = new TDBEdit;
    id->SetDataSource(&MasterSource());
    id->SetDataField(QStringLiteral("VK_ID"));
    id->SetReadOnly(true);
    auto *key = new TDBEdit;
    key->SetDataSource(&MasterSource());
    key->SetDataField(QStringLiteral("VK_KEY"));
    key->SetReadOnly(true);
    auto *desc = new TDBEdit;
    desc->setObjectName(QStringLiteral("EdDesc"));
    desc->SetDataSource(&MasterSource());
    desc->SetDataField(QStringLiteral("VK_DESC"));
    DataMemo->setObjectName(QStringLiteral("DataMemo"));
    DataMemo->SetDataSource(&MasterSource());
    DataMemo->SetDataField(QStringLiteral("VK_DATA"));
    form->addRow(tr("Key"), id);
    form->addRow(tr("Virtual Key"), key);
    form->addRow(tr("Περιγραφή"), desc);
    form->addRow(tr("Συνάρτηση"), DataMemo);
    form->addRow(QString(), new QLabel(tr("(F2: Διαθ.Συναρτήσεις F4: Διαθ. Εντολές)")));
    layout->addLayout(form);
    auto *note = new QLabel(tr(
        "Τα Virtual Keys είναι εικονικά πλήκτρα με προγραμματισμένη λογική ακολουθία (Macro). Η εκάστοτε λειτουργία "
        "μπορεί να είναι στατική ή και δυναμική περιλαμβάνοντας συναρτήσεις και εντολές. \r\nΗ αντιστοίχιση των "
        "Virtual Keys με τα πραγματικά πλήκτρα του κάθε POS γίνεται στη διαδικασία ομάδων POS.\r\nΓια ευκολία στον "
        "προγραμματισμό, οι εσωτερικές ονομασίες είναι αντίστοιχες των Windows, αν και αυτό δεν σχετίζεται με τα "
        "πληκτρολόγια των POS.\r\nTo αριστερό Panel ανιχνεύει ένα Virtual Key απλά με το πάτημα ενός πλήκτρου."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    for (QAction *action : {RecNew, RecDel})
        action->setEnabled(false);
    ToolNew->hide();
    ToolDelete->hide();
}

TMacroFunctionForm::~TMacroFunctionForm() = default;

QHash<int, QString> TMacroFunctionForm::ReadMappedKeys() const
{
    // Pairs of PK_ID and VK_ID, in the column order of the query; MappedKeyNames relies on that
    // order to turn them into one text per VK_ID.
    QList<QPair<int, int>> rows;
    fb::Transaction *transaction = VKeyFDS->Transaction();
    try {
        if (!transaction)
            return {};
        fb::Query query(transaction, QStringLiteral("SELECT PK_ID, VK_ID FROM POSKEY"));
        query.execute();
        while (query.next())
            rows.append({ int(query.asInt64(0)), int(query.asInt64(1)) });
    } catch (const std::exception &) {
        // Without the map the column stays empty; the keys themselves are still listed.
    }
    return PosKeyRules::MappedKeyNames(rows);
}

void TMacroFunctionForm::DataValidate(TField &field)
{
    // The check yields a message and a position, and both go into the error shown. Aborting inside
    // the validation is what keeps a refused macro out of the field.
    const PosKeyRules::TMacroCheck check = PosKeyRules::CheckMacroText(field.AsString());
    if (!check.Ok)
        ShowErrorAbort(tr("%1 στη θέση %2").arg(check.ErrorText).arg(check.ErrorPosition));
}

// The second argument of Choose selects the list: false for F2 (functions), true for F4
// (commands). When nothing is chosen the memo stays unchanged, but the key still counts as
// handled, so it does not travel on to the base class.
bool TMacroFunctionForm::DataKeyDown(int windowsCode)
{
    if (windowsCode != KeyF2 && windowsCode != KeyF4)
        return false;
    if (const std::optional<QString> text = HelpList.Choose(this, windowsCode == KeyF4)) {
        // The focus goes back to the memo before the insertion, so the user can type on right
        // behind the inserted text.
        DataMemo->setFocus();
        DataMemo->insertPlainText(*text);
    }
    return true;
}

// The order of the tests matters. The macro editor gets F2 and F4 first, then a key over the grid
// becomes a search, and only what is left reaches the base class. With the focus in the grid on
// the key column, F2 therefore looks up VK_ID 113 and does not open the help list.
bool TMacroFunctionForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    const int code = WindowsKeyCode(*event);
    if (focused == DataMemo && DataKeyDown(code))
        return true;
    if (Inside(focused, MasterGrid)) {
        const TField *field = MasterGrid->SelectedField();
        // In the description and macro columns a key press is text for the cell, so it must not be
        // turned into a search. With no selected field the press counts as a search.
        const bool typing = field && (field->FieldName() == u"VK_DATA" || field->FieldName() == u"VK_DESC");
        // VK_ID holds the Windows key code, which is why the code can be located directly. The key
        // is consumed even when no row matches; code 0 names no key and is passed on.
        if (!typing && code != 0) {
            // A key pressed over the other columns finds its virtual key.
            VKeyFDS->Locate(QStringLiteral("VK_ID"), code);
            return true;
        }
    }
    return T_GenDbForm::CMChildKey(event, focused);
}

TPosFunctionForm::TPosFunctionForm(QWidget *parent)
    : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("PosFunctionForm"));
    setWindowTitle(tr("Ειδικές Εργασίες"));
    // Rows with FN_MODE 0 or below are left out. Of those shown, mode 1 is built in and mode 2
    // programmable, and ordering by mode puts the built-in ones first.
    DataTable->SetSelectSQL(
        QStringLiteral("SELECT FN_ID, FN_CODE, FN_DESC, FN_STATUS, FN_MODE, FN_DATA FROM POSFUNCTION "
                       "WHERE /*FLT1*/ FN_MODE > 0 ORDER BY FN_MODE, FN_CODE"));
    // FN_DESC and FN_MODE are missing here on purpose: the window shows the description read-only
    // and uses the mode only to decide what may be edited.
    DataTable->SetModifySQL(QStringLiteral(
        "UPDATE POSFUNCTION SET FN_CODE = :FN_CODE, FN_STATUS = :FN_STATUS, FN_DATA = :FN_DATA "
        "WHERE FN_ID = :OLD_FN_ID"));
    DataTable->SetRefreshSQL(QStringLiteral(
        "SELECT FN_ID, FN_CODE, FN_DESC, FN_STATUS, FN_MODE, FN_DATA FROM POSFUNCTION WHERE FN_ID = :FN_ID"));
    DataTable->AddField(QStringLiteral("FN_ID"), ftInteger).SetVisible(false);
    DataTable->AddField(QStringLiteral("FN_CODE"), ftString, 3).SetDisplayLabel(tr("Κωδικός"));
    DataTable->AddField(QStringLiteral("FN_DESC"), ftString, 29).SetDisplayLabel(tr("Εργασία"));
    DataTable->FieldByName(QStringLiteral("FN_DESC")).SetReadOnly(true);
    // When the sales window's list offers the function (the digits 0 to 3).
    TField &status = DataTable->AddField(QStringLiteral("FN_STATUS"), ftString, 10);
    status.SetDisplayLabel(tr("Κατάσταση"));
    // Runs when the field is set, so a status with other characters is refused before the row can
    // be posted.
    status.OnValidate = [](TField &field) {
        if (!PosKeyRules::IsFunctionStatus(field.AsString()))
            ShowErrorAbort(tr("Κατάσταση: τα ψηφία 0 (ελεύθερο ταμείο), 1 (ανοιχτή απόδειξη), 2 (κλειδωμένο "
                              "ταμείο), 3 (χωρίς χειριστή)"));
    };
    DataTable->AddField(QStringLiteral("FN_MODE"), ftInteger).SetVisible(false);
    DataTable->AddField(QStringLiteral("FN_DATA"), ftString, 255)
        .SetDisplayLabel(tr("Συνάρτηση (F2: Διαθ.Συναρτήσεις F4: Διαθ. Εντολές)"));
    DataTable->BeforeInsert = [](TDataSet &) { Abort(); };
    DataTable->BeforeDelete = [](TDataSet &) { Abort(); };
    DataTable->Loaded();
    MasterGrid->SetColumns({ { QStringLiteral("FN_CODE"), tr("Κωδικός"), 60, true },
        { QStringLiteral("FN_DESC"), tr("Εργασία"), 200, true },
        { QStringLiteral("FN_STATUS"), tr("Κατάσταση"), 70, true },
        { QStringLiteral("FN_DATA"), tr("Συνάρτηση (F2: Διαθ.Συναρτήσεις F4: Διαθ. Εντολές)"), 320, true } });
    // The built-in functions' commands in bold.
    auto *bold = new TMarkedCellDelegate(
        MasterGrid->itemDelegate(),
        [this](const QModelIndex &index) {
            // Column 3 is the position of FN_DATA in the SetColumns list above, so moving that
            // column means changing this number too. The mode is read for the row being painted,
            // which need not be the current record.
            return index.column() == 3
                && DataTable->ValueAt(index.row(), DataTable->FieldByName(QStringLiteral("FN_MODE"))).toInt()
                == 1;
        },
        MasterGrid->palette().color(QPalette::Text), MasterGrid);
    bold->SetMarkedFont(true, false);
    // A Qt view does not take ownership of its delegate, hence the grid passed to the constructor
    // as the last argument. The delegate had to be built before this call, because it is given the
    // one the grid used until now.
    MasterGrid->setItemDelegate(bold);
    RecNew->setEnabled(false);
    RecDel->setEnabled(false);
    ToolNew->hide();
    ToolDelete->hide();
}

TPosFunctionForm::~TPosFunctionForm() = default;

// Read-only belongs to the field and not to a row, so it has to be set again each time the current
// record changes. Moving from a mode 2 row to a mode 1 row locks FN_DATA, and moving back opens
// it. InsertCommandText relies on this state.
void TPosFunctionForm::MasterAfterScroll(TDataSet &dataSet)
{
    T_AuxForm::MasterAfterScroll(dataSet);
    // Only a programmable function takes another command.
    dataSet.FieldByName(QStringLiteral("FN_DATA"))
        .SetReadOnly(dataSet.FieldByName(QStringLiteral("FN_MODE")).AsInteger() != 2);
}

void TPosFunctionForm::FormCreate()
{
    // The built-in functions get their own command back, whatever was stored.
    try {
        fb::Query rows(&IBTransaction1(), QStringLiteral("SELECT FN_ID, FN_DATA FROM POSFUNCTION WHERE FN_MODE = 1"));
        rows.execute();
        // The differing rows are collected first and written after the cursor is closed, so no
        // update touches the table while it is still being read.
        QList<QPair<int, QString>> changed;
        while (rows.next()) {
            const QString command = PosKeyRules::BuiltInFunctionCommand(int(rows.asInt64(0)));
            // An empty command means the rules know none for this id, and the stored text is then
            // left alone. A null is tested separately so that it is replaced like any differing
            // text; rows that already match cause no write.
            if (!command.isEmpty() && (rows.isNull(1) || rows.value(1).toString() != command))
                changed.append({int(rows.asInt64(0)), command});
        }
        rows.close();
        // One statement serves all changed rows; only its two parameters are set anew on each
        // pass.
        fb::Query update(&IBTransaction1(),
                         QStringLiteral("UPDATE POSFUNCTION SET FN_DATA = :FN_DATA WHERE FN_ID = :FN_ID"));
        for (const auto &[id, command] : std::as_const(changed)) {
            update.setParam(QStringLiteral("FN_DATA"), command);
            update.setParam(QStringLiteral("FN_ID"), id);
            update.execute();
        }
        // The retaining commit stores the repair but keeps the transaction open for further work.
        IBTransaction1().commitRetaining();
    } catch (const std::exception &) {
        // One failed update undoes the whole repair. The window still opens, showing the commands
        // as they were stored.
        IBTransaction1().rollbackRetaining();
    }
    T_AuxForm::FormCreate();
}

// Works in two ways. With a cell editor open the text goes in at its caret and the field is not
// touched here. Otherwise the record is put into edit mode and the text is added at the end of the
// stored command.
void TPosFunctionForm::InsertCommandText(const QString &text)
{
    TField &field = DataTable->FieldByName(QStringLiteral("FN_DATA"));
    // Covers the built-in functions: the help list may be opened on their rows too, but the choice
    // is then dropped.
    if (field.ReadOnly())
        return;
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && Inside(editor, MasterGrid)) {
        editor->insert(text);
        return;
    }
    DataTable->Edit();
    field.SetAsString(field.AsString() + text);
}

bool TPosFunctionForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    const int code = WindowsKeyCode(*event);
    const TField *field = MasterGrid->SelectedField();
    // All conditions must hold: the focus is in the grid and the selected column is the command.
    // In other columns F2 and F4 keep whatever meaning the base class gives them.
    if ((code == KeyF2 || code == KeyF4) && Inside(focused, MasterGrid) && field && field->FieldName() == u"FN_DATA") {
        if (const std::optional<QString> text = HelpList.Choose(this, code == KeyF4))
            InsertCommandText(*text);
        return true;
    }
    return T_AuxForm::CMChildKey(event, focused);
}

TPOSRightsForm::TPOSRightsForm(QWidget *parent)
    : T_GenDbForm(parent)
    , GroupFDS(new TFIBDataSet(this))
    , RightsFDS(new TFIBDataSet(this))
    , RightsGrid(new TDBGrid)
{
    setObjectName(QStringLiteral("POSRightsForm"));
    setWindowTitle(tr("Δικαιώματα Χειριστών POS"));
    SetFormMode(2);
    SetFormOpenMode(1);
    GroupFDS->setObjectName(QStringLiteral("GroupFDS"));
    GroupFDS->SetSelectSQL(QStringLiteral("SELECT UG_ID, UG_DESC FROM USERGROUP /*FLT1*/ ORDER BY /*ORD1*/ UG_ID"));
    // Assigns the description to itself, so posting a group row alters nothing; only the rights
    // are changed in this window.
    GroupFDS->SetModifySQL(QStringLiteral("UPDATE USERGROUP SET UG_DESC = UG_DESC WHERE UG_ID = :OLD_UG_ID"));
    GroupFDS->AddField(QStringLiteral("UG_ID"), ftInteger).SetVisible(false);
    GroupFDS->AddField(QStringLiteral("UG_DESC"), ftString, 19).SetDisplayLabel(tr("Ομάδα"));
    GroupFDS->FieldByName(QStringLiteral("UG_DESC")).SetReadOnly(true);
    GroupFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    GroupFDS->BeforeDelete = [](TDataSet &) { Abort(); };
    GroupFDS->Loaded();
    MasterSource().SetDataSet(GroupFDS);
    MasterGrid->SetColumns({{QStringLiteral("UG_DESC"), tr("Ομάδα"), 150, true}});

    RightsFDS->setObjectName(QStringLiteral("RightsFDS"));
    // The UG_ID parameter comes from the current group through the master source set below, so the
    // list follows the group grid. The inner join drops rights whose JOB_ID has no row in
    // POSFUNCTION.
    RightsFDS->SetSelectSQL(QStringLiteral(
        "SELECT UR.UR_ID, UR.UG_ID, UR.JOB_ID, UR.UR_ON, FN.FN_DESC FROM USERRIGHT UR "
        "JOIN POSFUNCTION FN ON FN.FN_ID = UR.JOB_ID WHERE UR.UG_ID = :UG_ID ORDER BY FN.FN_MODE, FN.FN_CODE"));
    RightsFDS->SetModifySQL(QStringLiteral("UPDATE USERRIGHT SET UR_ON = :UR_ON WHERE UR_ID = :OLD_UR_ID"));
    RightsFDS->AddField(QStringLiteral("UR_ID"), ftInteger).SetVisible(false);
    RightsFDS->AddField(QStringLiteral("UG_ID"), ftInteger).SetVisible(false);
    RightsFDS->AddField(QStringLiteral("JOB_ID"), ftInteger).SetVisible(false);
    RightsFDS->AddField(QStringLiteral("FN_DESC"), ftString, 29).SetDisplayLabel(tr("Εργασία"));
    RightsFDS->FieldByName(QStringLiteral("FN_DESC")).SetReadOnly(true);
    RightsFDS->AddField(QStringLiteral("UR_ON"), ftString, 1).SetDisplayLabel(tr("Ενεργό"));
    // Changes the display only; the field keeps its letter. Anything other than 'T', null
    // included, reads as "Όχι".
    RightsFDS->FieldByName(QStringLiteral("UR_ON")).OnGetText = [this](TField &field, QString &text, bool) {
        text = field.AsString() == u"T" ? tr("Ναι") : tr("Όχι");
    };
    RightsFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    RightsFDS->BeforeDelete = [](TDataSet &) { Abort(); };
    RightsFDS->SetDataSource(&MasterSource());
    RightsFDS->Loaded();
    auto *rightsSource = new TDataSource(this);
    rightsSource->SetDataSet(RightsFDS);
    RightsGrid->setObjectName(QStringLiteral("RightsGrid"));
    RightsGrid->SetDataSource(rightsSource);
    // No typing in the cells: a right changes only through the double click, where ToggleRight can
    // check the group first.
    RightsGrid->SetReadOnly(true);
    RightsGrid->SetColumns({{QStringLiteral("FN_DESC"), tr("Εργασία"), 220, true},
                            {QStringLiteral("UR_ON"), tr("Ενεργό"), 70, true}});
    connect(RightsGrid, &QAbstractItemView::doubleClicked, this, &TPOSRightsForm::ToggleRight);
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RightsGrid);
    RecNew->setEnabled(false);
    RecDel->setEnabled(false);
    ToolNew->hide();
    ToolDelete->hide();
}

TPOSRightsForm::~TPOSRightsForm() = default;

// The base class goes first, as CompleteRights reloads the rights only if their dataset is already
// open.
void TPOSRightsForm::FormShow()
{
    T_GenDbForm::FormShow();
    CompleteRights();
}

void TPOSRightsForm::CompleteRights()
{
    fb::Transaction &transaction = IBTransaction();
    try {
        // The cross join forms every pair of group and function, and NOT EXISTS keeps those
        // without a right. With 2 groups, 10 functions and 19 rights one row is added, and a
        // second run adds none. Functions of any FN_MODE are included.
        fb::Query insert(&transaction, QStringLiteral(
            "INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA) "
            "SELECT GEN_ID(USERRIGHT_SEQ, 1), UG.UG_ID, FN.FN_ID, 'T', 0 FROM USERGROUP UG CROSS JOIN POSFUNCTION FN "
            "WHERE NOT EXISTS (SELECT 1 FROM USERRIGHT UR WHERE UR.UG_ID = UG.UG_ID AND UR.JOB_ID = FN.FN_ID)"));
        insert.execute();
        transaction.commitRetaining();
    } catch (const std::exception &) {
        // The grid shows the rights that exist.
        transaction.rollbackRetaining();
    }
    // An open dataset does not show rows inserted by a separate query, so it is closed and opened
    // again.
    if (RightsFDS->Active()) {
        RightsFDS->Close();
        RightsFDS->Open();
    }
}

void TPOSRightsForm::ToggleRight()
{
    if (!RightsFDS->Active() || RightsFDS->IsEmpty())
        return;
    // Compares the group of the logged-in user with the group of the selected right. It must come
    // before Edit, so that a refusal leaves the record untouched.
    if (!MayChangeRightsOf(CurrentLoginSession().UserGroupId, RightsFDS->FieldByName(QStringLiteral("UG_ID")).AsInteger())) {
        ShowMessageKind(OwnGroupRightsRefusal(), QString(), MessageIcon::Warning);
        return;
    }
    RightsFDS->Edit();
    TField &right = RightsFDS->FieldByName(QStringLiteral("UR_ON"));
    right.SetAsString(right.AsString() == u"F" ? QStringLiteral("T") : QStringLiteral("F"));
    RightsFDS->Post();
    // The change was posted to the detail dataset and not to the master, so the window is told
    // explicitly that it has something to store.
    SetModified(true);
}
