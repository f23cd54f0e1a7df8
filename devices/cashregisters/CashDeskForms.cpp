/*
 * Two forms for maintaining the cash desks in the CASH table. TCashierForm is a plain grid that
 * can open a trace window for a desk or start an external connection program; TCashDeskForm adds
 * an edit panel, groups, stores and a page with the Z reports of the selected desk. The
 * constructors describe the SQL, fields, columns and bindings, and the data sets and event
 * handlers do the rest. CA_POS ties a desk to its device and to its reports. Both forms can add
 * the initial desks, after which they reopen their data set to show them.
 */
#include "CashDeskForms.h"

#include "CashDesks.h"
#include "TraceForms.h"

#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>

#include <framework/recordforms/GenForm.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/usersettings.h>

#include <QBoxLayout>
#include <QFormLayout>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

// Registry may be null and DBGridDblClick checks it before use. Nothing is read from the database
// here; the constructor just sets up DataTable, the grid, the buttons and the default values.
TCashierForm::TCashierForm(QWidget *parent)
    : T_AuxForm(parent)
    , Registry(TerminalDevicesDM)
    , ConnectBtn(new QPushButton(tr("Σύνδεση"), PanButton))
    , BitBtn1(new QPushButton(tr("Αρχικές Ρυθμίσεις"), PanButton))
{
    setObjectName(u"CashierForm"_s);
    setWindowTitle(tr("Ταμεία"));
    // ConnectBtnClick starts the program through this member, so the way of starting can be
    // replaced. A detached process keeps running after this program ends, and the result is false
    // when it could not be started.
    StartProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    DataTable->SetSelectSQL(u"SELECT * FROM CASH\nORDER BY /*ORD1*/ CA_NO"_s);
    DataTable->SetInsertSQL(u"INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CT_ID, CA_POS, CA_HOUSE, CA_FISCNO, CA_TRACE, "
                            "CA_DBPATH) VALUES (:CA_ID, :CA_NO, :CA_DESC, :CT_ID, :CA_POS, :CA_HOUSE, :CA_FISCNO, "
                            ":CA_TRACE, :CA_DBPATH)"_s);
    // CT_ID is written by the INSERT but left out here, so the value given to a new desk stays as
    // it is through later edits.
    DataTable->SetModifySQL(u"UPDATE CASH SET CA_NO = :CA_NO, CA_DESC = :CA_DESC, CA_POS = :CA_POS, "
                            "CA_HOUSE = :CA_HOUSE, CA_FISCNO = :CA_FISCNO, CA_TRACE = :CA_TRACE, CA_DBPATH = :CA_DBPATH "
                            "WHERE CA_ID = :OLD_CA_ID"_s);
    DataTable->SetDeleteSQL(u"DELETE FROM CASH WHERE CA_ID = :OLD_CA_ID"_s);
    DataTable->SetRefreshSQL(u"SELECT * FROM CASH WHERE CA_ID = :CA_ID"_s);
    DataTable->SetSequence(u"CASH_SEQ"_s);
    DataTable->SetSequenceField(u"CA_ID"_s);
    DataTable->SetSequenceMode(TFIBDataSet::OnPost);
    DataTable->AddField(u"CA_ID"_s, ftInteger).SetVisible(false);
    DataTable->AddField(u"CA_NO"_s, ftInteger).SetDisplayLabel(tr("α/α"));
    DataTable->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Περιγραφή"));
    DataTable->AddField(u"CT_ID"_s, ftInteger).SetVisible(false);
    DataTable->AddField(u"CA_HOUSE"_s, ftInteger).SetDisplayLabel(tr("Α.Χ"));
    DataTable->AddField(u"CA_FISCNO"_s, ftString, 15).SetDisplayLabel(tr("Φορολ.Αριθμός"));
    // Required because the trace window is opened by this number and the device is found from it.
    TField &pos = DataTable->AddField(u"CA_POS"_s, ftInteger);
    pos.SetDisplayLabel(tr("ESN"));
    pos.SetRequired(true);
    // Required although hidden: a new record gets "F" from OnDefaultValues, and the user changes
    // it through the TRACE look-up below.
    TField &trace = DataTable->AddField(u"CA_TRACE"_s, ftString, 1);
    trace.SetVisible(false);
    trace.SetRequired(true);
    // Shows the Value text for the key stored in CA_TRACE. DataMod may be null, in which case the
    // field has no list to look in.
    DataTable
        ->AddLookupField(u"TRACE"_s, ftString, 10, u"CA_TRACE"_s, DataMod ? DataMod->YesNoLDS : nullptr, u"Key"_s,
                         u"Value"_s)
        .SetDisplayLabel(tr("Trace"));
    DataTable->AddField(u"CA_DBPATH"_s, ftString, 63).SetDisplayLabel(tr("Database Path"));
    DataTable->Loaded();
    MasterGrid->SetColumns({{u"CA_NO"_s, tr("α/α"), 50, true},
                            {u"CA_DESC"_s, tr("Περιγραφή"), 160, true},
                            {u"CA_HOUSE"_s, tr("Α.Χ"), 40, true},
                            {u"CA_FISCNO"_s, tr("Φορολ.Αριθμός"), 110, true},
                            {u"CA_POS"_s, tr("ESN"), 70, true},
                            {u"TRACE"_s, tr("Trace"), 50, true},
                            {u"CA_DBPATH"_s, tr("Database Path"), 200, true}});
    ConnectBtn->setObjectName(u"ConnectBtn"_s);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    // Places the two buttons before the ones already in the row. With another kind of layout the
    // cast gives null and the buttons are left unplaced.
    if (auto *row = qobject_cast<QBoxLayout *>(PanButton->layout())) {
        row->insertWidget(0, ConnectBtn);
        row->insertWidget(1, BitBtn1);
    }
    connect(ConnectBtn, &QPushButton::clicked, this, &TCashierForm::ConnectBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TCashierForm::BitBtn1Click);
    // Removes the base form's handler first; otherwise one double click would run both it and the
    // trace window.
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, [this] { DBGridDblClick(); });
    TFormAction &action = FormAction();
    // The capture copies the previous handler before the assignment replaces it. It runs first, so
    // the values set here win where both touch the same field.
    action.OnDefaultValues = [inherited = action.OnDefaultValues](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        dataSet.FieldByName(u"CT_ID"_s).SetAsInteger(0);
        dataSet.FieldByName(u"CA_HOUSE"_s).SetAsInteger(1);
        dataSet.FieldByName(u"CA_TRACE"_s).SetAsString(u"F"_s);
    };
}

TCashierForm::~TCashierForm() = default;

void TCashierForm::FormCreate()
{
    T_AuxForm::FormCreate();
}

// Opens the trace window for the current desk and attaches the on-screen display of its device
// when there is one. The window opens without a display too; null means that there was no current
// desk or no window.
TTraceForm *TCashierForm::DBGridDblClick()
{
    if (!DataTable->Active() || DataTable->IsEmpty())
        return nullptr;
    const qint32 pos = DataTable->FieldByName(u"CA_POS"_s).AsInteger();
    TTraceForm *monitor = OpenTraceMonitor(pos, DataTable->FieldByName(u"CA_DESC"_s).AsString());
    // Desk numbers start just after SiteNumber, and the register list counts from 0. With
    // SiteNumber 100, CA_POS 103 gives index 2, the third register; CA_POS 100 gives -1 and is
    // rejected by the range check.
    const int index = pos - MainState().SiteNumber - 1;
    if (monitor && Registry && index >= 0 && index < int(Registry->CashRegisters.size())) {
        // The cast gives null for an empty entry or a device of another class, and then no display
        // is attached.
        const auto *holder = qobject_cast<T_FiscalDeviceDM *>(Registry->CashRegisters[size_t(index)].get());
        if (holder && holder->GetOnScreenDisplay())
            monitor->AttachDisplay(holder->GetOnScreenDisplay());
    }
    return monitor;
}

void TCashierForm::ConnectBtnClick()
{
    if (!DataTable->Active() || DataTable->IsEmpty())
        return;
    // An empty or blank setting counts as not configured, so the user is told which setting to
    // fill in and nothing is started.
    const QString program = ConfiguredValue("HESTOVA_CASHDESK_CONNECT", u"CashDeskConnectCommand"_s, QString());
    if (program.trimmed().isEmpty()) {
        ShowMessageKind(tr("Το πρόγραμμα σύνδεσης με τα ταμεία δεν έχει ρυθμιστεί σε αυτόν τον υπολογιστή "
                           "(CashDeskConnectCommand)"),
                        QString(), MessageIcon::Information);
        return;
    }
    const QString path = DataTable->FieldByName(u"CA_DBPATH"_s).AsString();
    // The path goes as one list element, so spaces in it do not split it into several arguments.
    if (!StartProgram(program, {path}))
        ShowMessageKind(tr("Το πρόγραμμα σύνδεσης δεν ξεκίνησε: %1").arg(program), QString(), MessageIcon::Error);
}

void TCashierForm::BitBtn1Click()
{
    // An unfinished edit is dropped first, because the data set is closed and reopened below.
    if (DataTable->State() == dsEdit || DataTable->State() == dsInsert)
        DataTable->Cancel();
    // The desks are added in a transaction of their own. An exception from AddInitialDesks skips
    // the commit and ends in the message below.
    fb::Transaction transaction(&DataMod->IBase);
    try {
        // The hourglass and the transaction guard both end with the try block, so they are gone
        // before the catch clause shows its message.
        TCursorGuard hourglass;
        fb::TransactionGuard guard(transaction);
        AddInitialDesks(transaction, tr("Ταμείο "), false);
        guard.commit();
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
    }
    // Runs after success and after failure alike, so the grid shows what the table holds now.
    DataTable->Close();
    DataTable->Open();
}

// Builds three linked layers: GroupFDS and BranchFDS supply the look-up lists, CashDeskFDS is the
// master, and ZReportFDS follows the master's current row. The data sets and sources belong to the
// form; DBGrid1 has no parent until the layout of the second page takes it.
TCashDeskForm::TCashDeskForm(QWidget *parent)
    : T_DualParamForm(parent)
    , CashDeskFDS(new TFIBDataSet(this))
    , ZReportFDS(new TFIBDataSet(this))
    , GroupFDS(new TFIBDataSet(this))
    , BranchFDS(new TFIBDataSet(this))
    , ZReportSource(new TDataSource(this))
    , DBGrid1(new TDBGrid)
    , InitBtn(new QPushButton(tr("Αρχικές Ρυθμίσεις"), PanButton))
{
    setObjectName(u"CashDeskForm"_s);
    setWindowTitle(tr("Ταμεία"));
    GroupFDS->setObjectName(u"GroupFDS"_s);
    GroupFDS->SetSelectSQL(u"SELECT * FROM POSSETUP\nWHERE/*FLT1*/  PS_TYPE = 0 \nORDER BY /*ORD1*/ PS_ID\n"_s);
    GroupFDS->AddField(u"PS_ID"_s, ftInteger);
    GroupFDS->AddField(u"PS_DESC"_s, ftString, 19);
    BranchFDS->setObjectName(u"BranchFDS"_s);
    BranchFDS->SetSelectSQL(u"SELECT BR_ID, BR_CODE, BR_DESC FROM BRANCH ORDER BY BR_CODE"_s);
    BranchFDS->AddField(u"BR_ID"_s, ftInteger);
    BranchFDS->AddField(u"BR_CODE"_s, ftString, 15);
    BranchFDS->AddField(u"BR_DESC"_s, ftString, 39);

    CashDeskFDS->setObjectName(u"CashDeskFDS"_s);
    // The outer join keeps desks that have no store in the list. BR_CODE and BR_DESC come from
    // BRANCH and are for display; the INSERT and UPDATE below write BR_ID alone.
    CashDeskFDS->SetSelectSQL(u"SELECT C.*, B.BR_CODE, B.BR_DESC FROM CASH C\nLEFT OUTER JOIN BRANCH B ON "
                              "B.BR_ID=C.BR_ID\n/*FLT1*/\nORDER BY /*ORD1*/ C.CA_NO"_s);
    CashDeskFDS->SetInsertSQL(u"INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CT_ID, CA_POS, CA_HOUSE, CA_FISCNO, CA_TRACE, "
                              "CA_DBPATH, CA_IPADDR, PS_ID, BR_ID, CA_GLCODE, CA_GLDESC) VALUES (:CA_ID, :CA_NO, "
                              ":CA_DESC, :CT_ID, :CA_POS, :CA_HOUSE, :CA_FISCNO, :CA_TRACE, :CA_DBPATH, :CA_IPADDR, "
                              ":PS_ID, :BR_ID, :CA_GLCODE, :CA_GLDESC)"_s);
    // As in the other form, CT_ID is set on insert and not updated afterwards.
    CashDeskFDS->SetModifySQL(u"UPDATE CASH SET CA_NO = :CA_NO, CA_DESC = :CA_DESC, CA_POS = :CA_POS, "
                              "CA_FISCNO = :CA_FISCNO, CA_DBPATH = :CA_DBPATH, CA_IPADDR = :CA_IPADDR, PS_ID = :PS_ID, "
                              "BR_ID = :BR_ID, CA_GLCODE = :CA_GLCODE, CA_GLDESC = :CA_GLDESC, CA_HOUSE = :CA_HOUSE, "
                              "CA_TRACE = :CA_TRACE WHERE CA_ID = :OLD_CA_ID"_s);
    CashDeskFDS->SetDeleteSQL(u"DELETE FROM CASH WHERE CA_ID = :OLD_CA_ID"_s);
    CashDeskFDS->SetNullFilter(u"C.CA_ID = -1"_s);
    CashDeskFDS->SetSequence(u"CASH_SEQ"_s);
    CashDeskFDS->SetSequenceField(u"CA_ID"_s);
    CashDeskFDS->SetSequenceMode(TFIBDataSet::OnPost);
    CashDeskFDS->AddField(u"CA_ID"_s, ftInteger).SetVisible(false);
    CashDeskFDS->AddField(u"CA_NO"_s, ftInteger).SetDisplayLabel(tr("αα"));
    CashDeskFDS->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Περιγραφή"));
    CashDeskFDS->AddField(u"CT_ID"_s, ftInteger).SetVisible(false);
    // Required because the Z reports of a desk are found by this number.
    TField &pos = CashDeskFDS->AddField(u"CA_POS"_s, ftInteger);
    pos.SetDisplayLabel(tr("S/N"));
    pos.SetRequired(true);
    CashDeskFDS->AddField(u"CA_HOUSE"_s, ftInteger).SetVisible(false);
    CashDeskFDS->AddField(u"CA_FISCNO"_s, ftString, 15).SetDisplayLabel(tr("Aρ.Φ.Μητρώου"));
    CashDeskFDS->AddField(u"CA_TRACE"_s, ftString, 1).SetVisible(false);
    CashDeskFDS->AddField(u"CA_DBPATH"_s, ftString, 63).SetDisplayLabel(tr("Database Path"));
    TField &address = CashDeskFDS->AddField(u"CA_IPADDR"_s, ftString, 39);
    address.SetDisplayLabel(tr("Διεύθυνση"));
    address.OnValidate = [this](TField &field) { CashDeskFDSCA_IPADDRValidate(field); };
    CashDeskFDS->AddField(u"PS_ID"_s, ftInteger).SetVisible(false);
    // Takes the group name from GroupFDS, so names appear only while that data set is open;
    // FormCreate opens it.
    CashDeskFDS->AddLookupField(u"PS_DESC"_s, ftString, 19, u"PS_ID"_s, GroupFDS, u"PS_ID"_s, u"PS_DESC"_s)
        .SetDisplayLabel(tr("Ομάδα"));
    CashDeskFDS->AddField(u"BR_ID"_s, ftInteger).SetVisible(false);
    CashDeskFDS->AddField(u"BR_CODE"_s, ftString, 15).SetDisplayLabel(tr("Κωδ.Κατ."));
    CashDeskFDS->AddField(u"BR_DESC"_s, ftString, 39).SetDisplayLabel(tr("Κατάστημα"));
    CashDeskFDS->AddField(u"CA_GLCODE"_s, ftString, 31).SetDisplayLabel(tr("Κωδ. Λογιστκής"));
    CashDeskFDS->AddField(u"CA_GLDESC"_s, ftString, 31).SetDisplayLabel(tr("Περ. Λογιστικής"));
    CashDeskFDS->Loaded();
    MasterSource().SetDataSet(CashDeskFDS);
    MasterGrid->SetColumns({{u"CA_NO"_s, tr("αα"), 40, true}, {u"CA_DESC"_s, tr("Περιγραφή"), 150, true}});

    ZReportFDS->setObjectName(u"ZReportFDS"_s);
    ZReportFDS->SetSelectSQL(u"SELECT * \nFROM ZREPORT\nWHERE ZR_POS = :CA_POS\nORDER BY ZR_NO DESC"_s);
    // Makes this a detail of the desk list: :CA_POS in the SELECT is the field of that name in the
    // current desk. The newest report comes first.
    ZReportFDS->SetDataSource(&MasterSource());
    ZReportFDS->AddField(u"ZR_ID"_s, ftInteger).SetVisible(false);
    ZReportFDS->AddField(u"ZR_POS"_s, ftInteger).SetVisible(false);
    ZReportFDS->AddField(u"ZR_NO"_s, ftInteger).SetDisplayLabel(tr("Ζ"));
    ZReportFDS->AddField(u"ZR_DATE"_s, ftDate).SetDisplayLabel(tr("Hμ/νία"));
    ZReportFDS->AddField(u"ZR_TIME"_s, ftTime).SetDisplayLabel(tr("Ώρα"));
    // Not a column of ZREPORT: OnCalcFields below fills it in.
    TField &total = ZReportFDS->AddField(u"ZR_TOTVAL"_s, ftFloat, 0, fkCalculated);
    total.SetDisplayLabel(tr("Σύνολο"));
    total.SetDisplayFormat(u"0.00"_s);
    const QStringList letterNames{u"Α"_s, u"Β"_s, u"Γ"_s, u"Δ"_s, u"Ε"_s};
    // The fields for categories 6 to 8 are hidden but must exist, since the total reads them. The
    // k <= 5 test also keeps k - 1 inside the five letter names.
    for (int k = 1; k <= 8; ++k) {
        TField &value = ZReportFDS->AddField(u"ZR_TV%1"_s.arg(k), ftBCD, 2);
        value.SetDisplayFormat(u"0.00"_s);
        if (k <= 5)
            value.SetDisplayLabel(tr("Αξία (%1)").arg(letterNames[k - 1]));
        else
            value.SetVisible(false);
    }
    // A second loop, so that the VAT columns follow after all the value columns instead of
    // alternating with them.
    for (int k = 1; k <= 8; ++k) {
        TField &vat = ZReportFDS->AddField(u"ZR_FV%1"_s.arg(k), ftBCD, 2);
        vat.SetDisplayFormat(u"0.00"_s);
        if (k <= 5)
            vat.SetDisplayLabel(tr("ΦΠΑ (%1)").arg(letterNames[k - 1]));
        else
            vat.SetVisible(false);
    }
    ZReportFDS->AddField(u"ZR_TDISCV"_s, ftBCD, 2).SetDisplayLabel(tr("Αξία Εκπτ. "));
    ZReportFDS->AddField(u"ZR_TDISCNO"_s, ftInteger).SetDisplayLabel(tr("Αρ. Εκπτ."));
    ZReportFDS->AddField(u"ZR_TTDISCV"_s, ftBCD, 2).SetDisplayLabel(tr("Αξία Συν.Εκπτ."));
    ZReportFDS->AddField(u"ZR_TTDISCNO"_s, ftInteger).SetDisplayLabel(tr("Αρ.Συν.Εκπτ."));
    ZReportFDS->AddField(u"ZR_TREFUNDV"_s, ftBCD, 2).SetDisplayLabel(tr("Αξία Επιστροφών"));
    ZReportFDS->AddField(u"ZR_TREFUNDNO"_s, ftInteger).SetDisplayLabel(tr("Αρ.Επιστροφών"));
    ZReportFDS->AddField(u"ZR_TVOIDV"_s, ftBCD, 2).SetDisplayLabel(tr("Αξία Ακυρώσεων"));
    ZReportFDS->AddField(u"ZR_TVOIDNO"_s, ftInteger).SetDisplayLabel(tr("Αρ.Ακυρώσεων"));
    ZReportFDS->AddField(u"ZR_TVOIDRV"_s, ftBCD, 2).SetDisplayLabel(tr("Αξία Ακ.Αποδείξεων"));
    ZReportFDS->AddField(u"ZR_TVOIDRNO"_s, ftInteger).SetDisplayLabel(tr("Αρ.Ακ.Αποδείξων"));
    // The list's total is the net sum of the eight categories.
    ZReportFDS->OnCalcFields = [this](TDataSet &) {
        double sum = 0.0;
        // With ZR_TV1 10.00, ZR_TV7 5.50 and the rest 0 the total is 15.50. The hidden categories
        // count, so it can exceed the sum of the visible columns.
        for (int k = 1; k <= 8; ++k)
            sum += ZReportFDS->FieldByName(u"ZR_TV%1"_s.arg(k)).AsFloat();
        ZReportFDS->FieldByName(u"ZR_TOTVAL"_s).SetAsFloat(sum);
    };
    ZReportFDS->Loaded();
    ZReportSource->SetDataSet(ZReportFDS);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(ZReportSource);
    // The reports are only looked at here; a double click opens the chosen one in its own window.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TCashDeskForm::DBGrid1DblClick);

    auto *form = new QFormLayout(PanData);
    form->addRow(tr("αα"), new TDBEdit(PanData, &MasterSource(), u"CA_NO"_s, u"EdCA_NO"_s));
    form->addRow(tr("Περιγραφή"), new TDBEdit(PanData, &MasterSource(), u"CA_DESC"_s, u"EdCA_DESC"_s));
    form->addRow(tr("S/N"), new TDBEdit(PanData, &MasterSource(), u"CA_POS"_s, u"EdCA_POS"_s));
    form->addRow(tr("Aρ.Φ.Μητρώου"), new TDBEdit(PanData, &MasterSource(), u"CA_FISCNO"_s, u"EdCA_FISCNO"_s));
    form->addRow(tr("Database Path"), new TDBEdit(PanData, &MasterSource(), u"CA_DBPATH"_s, u"EdCA_DBPATH"_s));
    // Two sources meet in this box: the choices come from GroupFDS, shown by PS_DESC, and the
    // chosen PS_ID is stored in the current desk. The store box further down works the same way
    // with BR_ID and BRANCH.
    auto *group = new TDBLookupComboBox(PanData);
    group->setObjectName(u"CbGroup"_s);
    auto *groupSource = new TDataSource(this);
    groupSource->SetDataSet(GroupFDS);
    group->SetDataSource(&MasterSource());
    group->SetDataField(u"PS_ID"_s);
    group->SetListSource(groupSource);
    group->SetKeyField(u"PS_ID"_s);
    group->SetListField(u"PS_DESC"_s);
    form->addRow(tr("Ομάδα"), group);
    form->addRow(tr("Διεύθυνση"), new TDBEdit(PanData, &MasterSource(), u"CA_IPADDR"_s, u"EdCA_IPADDR"_s));
    auto *branch = new TDBLookupComboBox(PanData);
    branch->setObjectName(u"CbBranch"_s);
    auto *branchSource = new TDataSource(this);
    branchSource->SetDataSet(BranchFDS);
    branch->SetDataSource(&MasterSource());
    branch->SetDataField(u"BR_ID"_s);
    branch->SetListSource(branchSource);
    branch->SetKeyField(u"BR_ID"_s);
    branch->SetListField(u"BR_DESC"_s);
    form->addRow(tr("Κατάστημα"), branch);
    form->addRow(tr("Κωδ. Λογιστκής"), new TDBEdit(PanData, &MasterSource(), u"CA_GLCODE"_s, u"EdCA_GLCODE"_s));
    form->addRow(tr("Περ. Λογιστικής"), new TDBEdit(PanData, &MasterSource(), u"CA_GLDESC"_s, u"EdCA_GLDESC"_s));
    MainPgCtrl->setTabText(0, tr("Στοιχεία"));
    auto *zPage = new QWidget;
    zPage->setObjectName(u"TabZ"_s);
    auto *zLayout = new QVBoxLayout(zPage);
    // Gives DBGrid1 its parent, so it is destroyed together with the page.
    zLayout->addWidget(DBGrid1);
    MainPgCtrl->addTab(zPage, tr("Καρτέλα"));

    InitBtn->setObjectName(u"InitBtn"_s);
    if (auto *row = qobject_cast<QBoxLayout *>(PanButton->layout()))
        row->insertWidget(0, InitBtn);
    connect(InitBtn, &QPushButton::clicked, this, &TCashDeskForm::InitBtnClick);

    // Replaces whatever handler was there, without calling it, unlike in TCashierForm.
    FormAction().OnDefaultValues = [this](TDataSet &dataSet) {
        dataSet.FieldByName(u"CA_HOUSE"_s).SetAsInteger(1);
        dataSet.FieldByName(u"CA_TRACE"_s).SetAsString(u"F"_s);
        dataSet.FieldByName(u"CT_ID"_s).SetAsInteger(0);
        // A new desk starts in the first group by PS_ID. Without an open, filled group list PS_ID
        // is left alone. First() moves the cursor of the data set that the group box also uses.
        if (GroupFDS->Active() && !GroupFDS->IsEmpty()) {
            GroupFDS->First();
            dataSet.FieldByName(u"PS_ID"_s).SetValue(GroupFDS->FieldByName(u"PS_ID"_s).Value());
        }
    };
}

TCashDeskForm::~TCashDeskForm() = default;

void TCashDeskForm::FormCreate()
{
    T_DualParamForm::FormCreate();
    try {
        // An exception here also skips BranchFDS, so both lists can stay closed; the form still
        // opens, and the default values check Active() for that reason.
        GroupFDS->Open();
        BranchFDS->Open();
    } catch (const std::exception &) {
        // Without groups or stores the look-ups stay empty.
    }
    SetClientSize(QSize(640, 400));
}

// Called by the CA_IPADDR field to validate what was typed. An address that cannot be normalised
// stops the entry with a message; otherwise the field ends up with the normalised spelling.
void TCashDeskForm::CashDeskFDSCA_IPADDRValidate(TField &field)
{
    const QString typed = field.AsString();
    const std::optional<QString> address = NormaliseDeskAddress(typed);
    // ShowErrorAbort has to leave by an exception, because the code after it dereferences address.
    if (!address)
        ShowErrorAbort(tr("Λανθασμένη διεύθυνση IP"));
    // Set only when the text differs, so an address already in normal form is not assigned again
    // from within its own validation.
    if (*address != typed)
        field.SetAsString(*address);
}

// Does the work of BitBtn1Click, but in the shared IBTransaction and without catching anything: an
// exception leaves this method before the data set is reopened.
void TCashDeskForm::InitBtnClick()
{
    if (CashDeskFDS->State() == dsEdit || CashDeskFDS->State() == dsInsert)
        CashDeskFDS->Cancel();
    {
        // The inner block ends the hourglass before the data set is reopened.
        TCursorGuard hourglass;
        AddInitialDesks(DataMod->IBTransaction, tr("Ταμείο - "), true);
    }
    CashDeskFDS->Close();
    CashDeskFDS->Open();
}

// Opens the full record of the selected report and waits until that window is closed.
void TCashDeskForm::DBGrid1DblClick()
{
    if (!ZReportFDS->Active() || ZReportFDS->IsEmpty())
        return;
    // The report is picked by desk and number together, for example "ZR_POS = 103 AND ZR_NO = 12".
    // Both values are read as integers, so no quoting is needed in the condition.
    OpenRecordWindowModal(u"TZTotalForm"_s,
                          u"ZR_POS = %1 AND ZR_NO = %2"_s.arg(ZReportFDS->FieldByName(u"ZR_POS"_s).AsInteger())
                              .arg(ZReportFDS->FieldByName(u"ZR_NO"_s).AsInteger()),
                          20001);
}
