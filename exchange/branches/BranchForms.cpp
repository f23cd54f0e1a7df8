/*
 * Builds two windows over the BRANCH table: a form that edits the store records and a dialog that
 * tries a connection to one of them. The editing form takes its rows from a query that joins
 * ACCOUNT twice, and the typed supplier and customer codes resolve through two account lists whose
 * columns carry the same names as the branch's own. The test dialog reads the stores through
 * DataMod into a list that runs parallel to its chooser, then connects through a TIBData of its
 * own. The chooser's index is what ties a choice to its server and database.
 */
#include "BranchForms.h"

#include "CodePattern.h"

#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The accounts of a type under the names of the branch's own columns, for the
// look-up of a typed code.
TFIBDataSet *accountList(QObject *parent, const char *name, int accountType, const QString &alias,
                         const QString &idName, const QString &codeName)
{
    // For the customers this yields SELECT CUS.ACC_ID AS ACC_ID2, CUS.ACC_CODE AS ACC_CODE2,
    // CUS.ACC_NAME FROM ACCOUNT CUS, limited to CUS.ACC_TYPE = 2 and sorted by code. The caller
    // picks the alias and the column names so that both lists can serve one branch record without
    // their names clashing.
    auto *list = new TFIBDataSet(parent);
    list->SetName(QLatin1String(name));
    // The three-string arg() fills %1 to %3 in one pass, and the second call then fills %4 with
    // the number. The alias stands in several places, so it has to be a plain SQL identifier.
    list->SetSelectSQL(QStringLiteral("SELECT %1.ACC_ID AS %2, %1.ACC_CODE AS %3, %1.ACC_NAME FROM ACCOUNT %1 "
                                      "WHERE /*FLT1*/ %1.ACC_TYPE = %4 ORDER BY %1.ACC_CODE")
                           .arg(alias, idName, codeName)
                           .arg(accountType));
    // The fields take the names given after AS in the SELECT, not those of the ACCOUNT columns, so
    // the two have to change together.
    list->AddField(idName, ftInteger);
    list->AddField(codeName, ftString, 15);
    list->AddField(QStringLiteral("ACC_NAME"), ftString, 39);
    return list;
}

// The code column of the branch that resolves through the account list.
void addAccountCode(TFIBDataSet &branch, TFIBDataSet &list, const QString &codeName, const QString &origin,
                    const QString &label)
{
    // The code is no column of BRANCH: it comes from the join and is missing from the INSERT and
    // UPDATE statements, which store ACC_ID or ACC_ID2 instead. Hence the internal-calculated
    // kind.
    TField &code = branch.AddField(codeName, ftString, 15, fkInternalCalc);
    // The origin gives the real joined column, since ACC_CODE2 is only an alias in the branch
    // query and plain ACCOUNT.ACC_CODE would not tell the two joins apart.
    code.SetOrigin(origin);
    code.SetLookupDataSet(&list);
    code.SetDisplayLabel(label);
}

TDBEdit *edit(QWidget *parent, TDataSource *source, const char *field, const char *name)
{
    auto *control = new TDBEdit(parent);
    control->setObjectName(QLatin1String(name));
    control->SetDataSource(source);
    control->SetDataField(QLatin1String(field));
    return control;
}

} // namespace

TBranches::TBranches(QWidget *parent)
    : T_GenDbForm(parent)
    , BranchFDS(new TFIBDataSet(this))
    , SupplierFDS(accountList(this, "SupplierFDS", 1, QStringLiteral("SUP"), QStringLiteral("ACC_ID"), QStringLiteral("ACC_CODE")))
    , CustomerFDS(accountList(this, "CustomerFDS", 2, QStringLiteral("CUS"), QStringLiteral("ACC_ID2"), QStringLiteral("ACC_CODE2")))
{
    setObjectName(QStringLiteral("Branches"));
    setWindowTitle(tr("Καταστήματα"));
    SetFormMode(2);
    SetFormOpenMode(1);
    BranchFDS->SetName(QStringLiteral("BranchFDS"));
    // Outer joins keep a store in the list when it has no supplier or no customer account; an
    // inner join would drop it. The aliases SUP and CUS are also used by the origins of the two
    // code fields below, so renaming one here means renaming it there.
    BranchFDS->SetSelectSQL(QStringLiteral(
        "SELECT B.BR_ID, B.BR_CODE, B.BR_DESC, B.BR_SERVER, B.BR_DATABASE, B.BR_SN, B.ACC_ID, B.ACC_ID2, "
        "SUP.ACC_CODE, CUS.ACC_CODE AS ACC_CODE2 FROM BRANCH B "
        "LEFT OUTER JOIN ACCOUNT SUP ON SUP.ACC_ID = B.ACC_ID LEFT OUTER JOIN ACCOUNT CUS ON CUS.ACC_ID = B.ACC_ID2 "
        "/*FLT1*/ ORDER BY /*ORD1*/ B.BR_CODE"));
    BranchFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SERVER, BR_DATABASE, BR_SN, ACC_ID, ACC_ID2) "
        "VALUES (:BR_ID, :BR_CODE, :BR_DESC, :BR_SERVER, :BR_DATABASE, :BR_SN, :ACC_ID, :ACC_ID2)"));
    // The row is found by :OLD_BR_ID and BR_ID is absent from the SET list, so an edit does not
    // change a store's id. SYNCHRO rows refer to stores by that id.
    BranchFDS->SetModifySQL(QStringLiteral(
        "UPDATE BRANCH SET BR_CODE = :BR_CODE, BR_DESC = :BR_DESC, BR_SERVER = :BR_SERVER, "
        "BR_DATABASE = :BR_DATABASE, BR_SN = :BR_SN, ACC_ID = :ACC_ID, ACC_ID2 = :ACC_ID2 WHERE BR_ID = :OLD_BR_ID"));
    BranchFDS->SetDeleteSQL(QStringLiteral("DELETE FROM BRANCH WHERE BR_ID = :OLD_BR_ID"));
    BranchFDS->SetSequence(QStringLiteral("BRANCH_SEQ"));
    // BR_ID has neither a label nor an edit control here; its value is tied to BRANCH_SEQ rather
    // than typed by the user.
    BranchFDS->SetSequenceField(QStringLiteral("BR_ID"));
    BranchFDS->SetSequenceMode(TFIBDataSet::OnPost);
    BranchFDS->AddField(QStringLiteral("BR_ID"), ftInteger);
    BranchFDS->AddField(QStringLiteral("BR_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    BranchFDS->FieldByName(QStringLiteral("BR_CODE")).SetOrigin(QStringLiteral("B.BR_CODE"));
    BranchFDS->AddField(QStringLiteral("BR_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    BranchFDS->FieldByName(QStringLiteral("BR_DESC")).SetOrigin(QStringLiteral("B.BR_DESC"));
    BranchFDS->AddField(QStringLiteral("BR_SERVER"), ftString, 39).SetDisplayLabel(tr("Server"));
    BranchFDS->AddField(QStringLiteral("BR_DATABASE"), ftString, 63).SetDisplayLabel(tr("Αρχείο Βάσης Δεδομένων"));
    BranchFDS->AddField(QStringLiteral("BR_SN"), ftInteger).SetDisplayLabel(tr("Serial Number"));
    BranchFDS->AddField(QStringLiteral("ACC_ID"), ftInteger);
    BranchFDS->AddField(QStringLiteral("ACC_ID2"), ftInteger);
    // Both codes are bound to lists made in the initializer list, so SupplierFDS and CustomerFDS
    // already exist here.
    addAccountCode(*BranchFDS, *SupplierFDS, QStringLiteral("ACC_CODE"), QStringLiteral("SUP.ACC_CODE"),
                   tr("Κωδικός Προμηθευτή"));
    addAccountCode(*BranchFDS, *CustomerFDS, QStringLiteral("ACC_CODE2"), QStringLiteral("CUS.ACC_CODE"),
                   tr("Πελάτη"));
    BranchFDS->Loaded();
    MasterSource().SetDataSet(BranchFDS);
    MasterGrid->SetColumns({{QStringLiteral("BR_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("BR_DESC"), tr("Περιγραφή"), 220, true},
                            {QStringLiteral("BR_SERVER"), tr("Server"), 120, true},
                            {QStringLiteral("BR_SN"), tr("Serial Number"), 100, true}});
    // The caption follows the code of the current record. A closed or empty dataset has no record
    // to read, so both are tested first and give an empty caption.
    FormAction().OnSetCaption = [this] {
        return BranchFDS->Active() && !BranchFDS->IsEmpty()
                   ? BranchFDS->FieldByName(QStringLiteral("BR_CODE")).AsString()
                   : QString();
    };
    InstallNextCodePattern(*this, *BranchFDS, QStringLiteral("BR_CODE"), QStringLiteral("BRANCH"));

    EdCode = edit(PanData, &MasterSource(), "BR_CODE", "EdCode");
    EdDesc = edit(PanData, &MasterSource(), "BR_DESC", "EdDesc");
    EdServer = edit(PanData, &MasterSource(), "BR_SERVER", "EdServer");
    EdServer->setToolTip(tr("παράδειγμα: 192.168.0.12 ή PC12"));
    EdDatabase = edit(PanData, &MasterSource(), "BR_DATABASE", "EdDatabase");
    EdDatabase->setToolTip(tr("παράδειγμα: /var/lib/hestova/hestova.fdb"));
    EdSerial = edit(PanData, &MasterSource(), "BR_SN", "EdSerial");
    // The two account controls are bound to the codes, not to ACC_ID and ACC_ID2, so the user sees
    // and types codes while the ids stay out of sight.
    EdSupplier = edit(PanData, &MasterSource(), "ACC_CODE", "EdSupplier");
    EdCustomer = edit(PanData, &MasterSource(), "ACC_CODE2", "EdCustomer");
    EdDatabase->setMinimumWidth(320);

    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), EdCode);
    form->addRow(tr("Περιγραφή"), EdDesc);
    form->addRow(tr("Server"), EdServer);
    form->addRow(tr("Αρχείο Βάσης Δεδομένων"), EdDatabase);
    form->addRow(tr("Serial Number"), EdSerial);
    form->addRow(tr("Κωδικός Προμηθευτή"), EdSupplier);
    form->addRow(tr("Πελάτη"), EdCustomer);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    resize(640, 420);
}

TBranches::~TBranches() = default;

// The dialog gets a TIBData of its own, so connecting and disconnecting a store leaves DataMod,
// from which the store list is read, as it is.
TBranchTestForm::TBranchTestForm(QWidget *parent)
    : T_ModalForm(parent)
    , CbBranch(new QComboBox(PanClient))
    , BtnConnect(new QPushButton(tr("Σύνδεση"), PanClient))
    , BtnDisconnect(new QPushButton(tr("&Αποσύνδεση"), PanClient))
    , m_connection(std::make_unique<TIBData>())
{
    setObjectName(QStringLiteral("BranchTestForm"));
    setWindowTitle(tr("Δοκιμή Σύνδεσης"));
    CbBranch->setObjectName(QStringLiteral("CbBranch"));
    CbBranch->setMinimumWidth(260);
    BtnConnect->setObjectName(QStringLiteral("BtnConnect"));
    BtnDisconnect->setObjectName(QStringLiteral("BtnDisconnect"));
    auto *form = new QFormLayout;
    form->addRow(tr("Κατάστημα"), CbBranch);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConnect);
    buttons->addWidget(BtnDisconnect);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // There is nothing to confirm in this dialog, so OK stays disabled; DisconnectClick is the
    // handler here that closes it.
    BtnOk->setEnabled(false);
    connect(BtnConnect, &QPushButton::clicked, this, &TBranchTestForm::ConnectClick);
    connect(BtnDisconnect, &QPushButton::clicked, this, &TBranchTestForm::DisconnectClick);
    LoadBranches();
    resize(420, 160);
}

TBranchTestForm::~TBranchTestForm() = default;

// The chooser and m_rows are emptied and filled together, so entry i of the one is always row i of
// the other. ConnectClick depends on this, so the chooser must not be sorted or extended on its
// own.
void TBranchTestForm::LoadBranches()
{
    CbBranch->clear();
    m_rows.clear();
    // Without a main connection the chooser stays empty and its index is -1, which ConnectClick
    // turns away.
    if (!DataMod || !DataMod->GetConnected())
        return;
    fb::Transaction transaction(&DataMod->IBase);
    const auto rows = fb::SelectRows(
        transaction, QStringLiteral("SELECT BR_DESC, BR_SERVER, BR_DATABASE FROM BRANCH ORDER BY BR_DESC"));
    while (rows->next()) {
        // Server and database are trimmed because blanks at their ends would become part of the
        // connection string; the description is shown as stored.
        m_rows.append({rows->asString(0), rows->asString(1).trimmed(), rows->asString(2).trimmed()});
        CbBranch->addItem(m_rows.constLast().Desc);
    }
    transaction.commit();
}

void TBranchTestForm::ConnectClick()
{
    const int index = CbBranch->currentIndex();
    if (index < 0 || index >= m_rows.size())
        return;
    const TBranchRow &row = m_rows.at(index);
    // The connection may still be open on the store tried before, so it is closed before it gets
    // another database name.
    m_connection->SetConnected(false);
    // Server "PC12" and database "/data/shop.fdb" give "PC12:/data/shop.fdb".
    m_connection->SetDatabaseName(row.Server + u':' + row.Database);
    m_connection->SetConnected(true);
    const QString text = tr("H σύνδεση με το κατάστημα ") + row.Desc + tr("\r\n(Αρχείο βάσης δεδομένων ") + row.Server
                         + u':' + row.Database + u')';
    // The outcome is read back from the connection itself. The description is kept on success
    // because the user may pick another store in the chooser before disconnecting, and the warning
    // has to name the one that was connected.
    if (m_connection->GetConnected()) {
        m_connectedDesc = row.Desc;
        ShowTransientMessage(text + tr("\r\nείναι επιτυχής \r\n\r\n"), QString(), MessageIcon::Information);
    } else {
        m_connectedDesc.clear();
        ShowMessageKind(text + tr("\r\nδεν πραγματοποιήθηκε \r\n\r\n"), QString(), MessageIcon::Error);
    }
}

void TBranchTestForm::DisconnectClick()
{
    if (m_connection->GetConnected()) {
        m_connection->SetConnected(false);
        // The text uses the remembered description, so it has to be shown before m_connectedDesc
        // is cleared.
        ShowMessageKind(tr("Το κατάστημα ") + m_connectedDesc + QStringLiteral("\r\n") + tr("αποσυνδέθηκε "),
                        QString(), MessageIcon::Warning);
    }
    m_connectedDesc.clear();
    // The window closes with result 2 even when no store was connected; only the warning depends
    // on a connection.
    done(2);
}
