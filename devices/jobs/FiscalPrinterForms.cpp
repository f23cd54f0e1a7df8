/*
 * Keeps the table of fiscal printers in step with the live holders in the registry, lists one
 * printer's queued jobs, and gives a panel for running a device by hand. In the table, a save
 * passes through BeforeRowPost, AfterRowPost and AfterSave: the first decides about the running
 * device, the second files that decision under the row's id, the third carries it out once the
 * rows are stored. The panel works on one chosen holder and borrows its on-screen display lines,
 * which have to be given back before the choice changes or the panel closes. Holders belong to the
 * registry, and the forms keep plain pointers to them.
 */
#include "FiscalPrinterForms.h"

#include <devices/fiscal/PosCapabilities.h>
#include <devices/holders/ParamForms.h>
#include <devices/holders/RunningDeviceCheck.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/params.h>
#include <core/db/fbquery.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// FormCreate splits the text of BuildModelList at this pair, so the two have to agree on it.
const QString LineEnd = u"\r\n"_s;

// The holder lists of the registry by entry kind.
std::vector<std::unique_ptr<T_TerminalDeviceDM>> *HolderList(T_TerminalsDM *registry, int kind)
{
    // Kind 1 gives the cash registers and any other number the fiscal printers. The station entry
    // (0) would therefore land in the wrong list, which is why FiscalBoxChange handles it before
    // it calls this.
    if (!registry)
        return nullptr;
    return kind == 1 ? &registry->CashRegisters : &registry->FiscalPrinters;
}

// Puts a button at the left end of a window's button row.
void AddToButtonRow(QWidget *row, QPushButton *button, int at)
{
    // The button is already a child of the row, so with a layout that is not a box it still exists
    // but gets no place in it.
    if (auto *layout = qobject_cast<QBoxLayout *>(row->layout()))
        layout->insertWidget(at, button);
}

} // namespace

// ---------------------------------------------------------------- printers list

TFiscalPrintersForm::TFiscalPrintersForm(QWidget *parent)
    : T_AuxForm(parent)
    , Registry(TerminalDevicesDM)
    , FiscalTypeLDS(new TLookupDataSet(this))
    , POSSetupFDS(new TFIBDataSet(this))
    , ButtonPrm(new QPushButton(tr("Παράμετροι"), PanButton))
    , SpoolBtn(new QPushButton(tr("Εκκρεμείς Εκτυπώσεις"), PanButton))
{
    setObjectName(u"FiscalPrintersForm"_s);
    setWindowTitle(tr("Φορολογικοί Εκτυπωτές"));
    // Both functions are set here as defaults and can be replaced by the owner of the form. A job
    // list that is not a T_GenForm is not shown at all.
    ShowJobList = [](QWidget &jobList) {
        if (auto *form = qobject_cast<T_GenForm *>(&jobList))
            form->ShowModalDialog();
    };
    ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };

    POSSetupFDS->setObjectName(u"POSSetupFDS"_s);
    POSSetupFDS->SetSelectSQL(u"SELECT * FROM POSSETUP WHERE PS_TYPE =0 ORDER BY PS_ID"_s);
    POSSetupFDS->AddField(u"PS_ID"_s, ftInteger);
    POSSetupFDS->AddField(u"PS_DESC"_s, ftString, 19);

    DataTable->SetSelectSQL(u"SELECT * FROM FISCALPRINTER ORDER BY /*ORD1*/ FPR_DESC"_s);
    DataTable->SetInsertSQL(u"INSERT INTO FISCALPRINTER (FPR_ID, FPR_DESC, FPR_TYPE, FPR_PCNAME, FPR_TIMER, "
                            u"FPR_ENABLE, FPR_DATA, PS_ID, "
                            "FPR_VAT, FPR_DEP) VALUES (:FPR_ID, :FPR_DESC, :FPR_TYPE, :FPR_PCNAME, "
                            ":FPR_TIMER, :FPR_ENABLE, :FPR_DATA, "
                            ":PS_ID, :FPR_VAT, :FPR_DEP)"_s);
    // The row is found by the id it had before the edit, and FPR_ID itself is not among the
    // written columns, so an edit cannot renumber a printer. m_pending and the holders' RowId rely
    // on that.
    DataTable->SetModifySQL(u"UPDATE FISCALPRINTER SET FPR_DESC = :FPR_DESC, FPR_TYPE = :FPR_TYPE, "
                            "FPR_PCNAME = :FPR_PCNAME, FPR_TIMER = :FPR_TIMER, FPR_ENABLE = :FPR_ENABLE, "
                            "FPR_DATA = :FPR_DATA, PS_ID = :PS_ID, FPR_VAT = :FPR_VAT, FPR_DEP = :FPR_DEP "
                            "WHERE FPR_ID = :OLD_FPR_ID"_s);
    DataTable->SetDeleteSQL(u"DELETE FROM FISCALPRINTER WHERE FPR_ID = :OLD_FPR_ID"_s);
    DataTable->SetRefreshSQL(u"SELECT * FROM FISCALPRINTER WHERE FPR_ID = :FPR_ID"_s);
    DataTable->SetSequence(u"FISCALPRINTER_SEQ"_s);
    DataTable->SetSequenceField(u"FPR_ID"_s);
    // The id is drawn when the row is posted, not when it is inserted. BeforeRowPost counts on
    // this: an id that is not positive marks a new row there, while AfterRowPost expects the real
    // one.
    DataTable->SetSequenceMode(TFIBDataSet::OnPost);

    DataTable->AddField(u"FPR_ID"_s, ftInteger).SetVisible(false);
    TField &description = DataTable->AddField(u"FPR_DESC"_s, ftString, 29);
    description.SetDisplayLabel(tr("Φορολογικός Εκτυπωτής"));
    description.SetRequired(true);
    TField &type = DataTable->AddField(u"FPR_TYPE"_s, ftInteger);
    type.SetVisible(false);
    type.SetRequired(true);
    // A new model starts from empty settings.
    type.OnValidate = [](TField &field) { field.DataSet()->FieldByName(u"FPR_DATA"_s).Clear(); };
    // Shows the model's name for the code in FPR_TYPE. The names come from FiscalTypeLDS, which
    // stays empty until FormCreate fills it.
    DataTable->AddLookupField(u"TYPE"_s, ftString, 63, u"FPR_TYPE"_s, FiscalTypeLDS, u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Τύπος"));
    DataTable->AddField(u"FPR_ENABLE"_s, ftString, 1).SetVisible(false);
    DataTable
        ->AddLookupField(u"ENABLE"_s, ftString, 10, u"FPR_ENABLE"_s, DataMod ? DataMod->YesNoLDS : nullptr,
            u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Ενεργό"));
    DataTable->AddField(u"FPR_PCNAME"_s, ftString, 39).SetDisplayLabel(tr("Υπολ/στής"));
    // Not a column of FISCALPRINTER: the text is worked out from the holder in memory, so it
    // changes on screen only when the row is calculated again, as by the Refresh in AfterSave.
    TField &status = DataTable->AddField(u"FD_STATUS"_s, ftString, 40, fkCalculated);
    status.SetDisplayLabel(tr("Κατάσταση"));
    status.SetReadOnly(true);
    DataTable->AddField(u"PS_ID"_s, ftInteger).SetVisible(false);
    DataTable->AddLookupField(u"PS_DESC"_s, ftString, 19, u"PS_ID"_s, POSSetupFDS, u"PS_ID"_s, u"PS_DESC"_s)
        .SetDisplayLabel(tr("Ομάδα Παραμέτρων"));
    DataTable->AddField(u"FPR_TIMER"_s, ftInteger).SetVisible(false);
    DataTable->AddField(u"FPR_DATA"_s, ftBlob).SetVisible(false);
    DataTable->AddField(u"FPR_VAT"_s, ftBlob).SetVisible(false);
    DataTable->AddField(u"FPR_DEP"_s, ftBlob).SetVisible(false);
    DataTable->OnCalcFields = [this](TDataSet &) { DataTableCalcFields(); };
    DataTable->Loaded();
    MasterGrid->SetColumns({ { u"FPR_DESC"_s, tr("Φορολογικός Εκτυπωτής"), 200, true },
        { u"TYPE"_s, tr("Τύπος"), 160, true }, { u"ENABLE"_s, tr("Ενεργό"), 60, true },
        { u"FPR_PCNAME"_s, tr("Υπολ/στής"), 110, true }, { u"FD_STATUS"_s, tr("Κατάσταση"), 160, true },
        { u"PS_DESC"_s, tr("Ομάδα Παραμέτρων"), 140, true } });

    ButtonPrm->setObjectName(u"ButtonPrm"_s);
    SpoolBtn->setObjectName(u"SpoolBtn"_s);
    AddToButtonRow(PanButton, ButtonPrm, 0);
    AddToButtonRow(PanButton, SpoolBtn, 1);
    connect(ButtonPrm, &QPushButton::clicked, this, &TFiscalPrintersForm::ButtonPrmClick);
    connect(SpoolBtn, &QPushButton::clicked, this, &TFiscalPrintersForm::SpoolBtnClick);
    // The inherited double-click is taken off first; otherwise one double-click would run both the
    // base form's action and the parameter dialog.
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, &TFiscalPrintersForm::ButtonPrmClick);

    TFormAction &action = FormAction();
    // Each handler below keeps a copy of the one set before it and calls that first. The copy is
    // made while the lambda is built, before the assignment replaces the old handler, so the base
    // form's work is extended and not lost.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        dataSet.FieldByName(u"FPR_ENABLE"_s).SetAsString(u"T"_s);
        dataSet.FieldByName(u"FPR_PCNAME"_s).SetAsString(GetPCName());
        dataSet.FieldByName(u"FPR_TIMER"_s).SetAsInteger(1000);
        // Stays a null value when POSSETUP is empty or could not be read, and the new printer then
        // starts without a group.
        dataSet.FieldByName(u"PS_ID"_s).SetValue(DefaultGroupId);
    };
    action.BeforePost = [this, inherited = action.BeforePost](bool &result) {
        if (inherited)
            inherited(result);
        // Once the inherited handler has refused the post, the operator is not asked about the
        // running device. BeforeDelete follows the same rule.
        if (result)
            BeforeRowPost(result);
    };
    action.AfterPost = [this, inherited = action.AfterPost] {
        if (inherited)
            inherited();
        AfterRowPost();
    };
    action.AfterCacheUpd = [this, inherited = action.AfterCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        AfterSave(mode);
    };
    action.BeforeDelete = [this, inherited = action.BeforeDelete](bool &result) {
        if (inherited)
            inherited(result);
        if (result)
            BeforeRowDelete(result);
    };
}

TFiscalPrintersForm::~TFiscalPrintersForm() = default;

void TFiscalPrintersForm::FormCreate()
{
    // The model names are loaded and opened before the inherited FormCreate, so that the TYPE
    // lookup has its data by the time the base form prepares the table. Kind 2 asks for fiscal
    // printer models, the same number the panel uses for its entries.
    QString models;
    BuildModelList({ 2 }, models);
    QStringList lines = models.split(LineEnd, Qt::SkipEmptyParts);
    FiscalTypeLDS->SetData(lines);
    FiscalTypeLDS->Open();
    T_AuxForm::FormCreate();
    try {
        POSSetupFDS->Open();
        if (!POSSetupFDS->IsEmpty()) {
            POSSetupFDS->First();
            DefaultGroupId = POSSetupFDS->FieldByName(u"PS_ID"_s).Value();
        }
    } catch (const std::exception &) {
        // Without POS groups a new printer simply has none until one is chosen.
    }
}

// Searches the registry by RowId and reports the index through place. With holders for rows 4, 9
// and 12, row 12 gives place 2; an unknown row, an id of 0 or less, or a missing registry gives
// null and -1. The holder stays the registry's property.
T_FiscalDeviceDM *TFiscalPrintersForm::HolderOfRow(qint32 rowId, int *place) const
{
    if (place)
        *place = -1;
    if (!Registry || rowId <= 0)
        return nullptr;
    for (size_t at = 0; at < Registry->FiscalPrinters.size(); ++at) {
        T_TerminalDeviceDM *holder = Registry->FiscalPrinters[at].get();
        if (holder && holder->RowId == rowId) {
            if (place)
                *place = int(at);
            return qobject_cast<T_FiscalDeviceDM *>(holder);
        }
    }
    return nullptr;
}

void TFiscalPrintersForm::DataTableCalcFields()
{
    // A row without a holder in this registry, such as one not yet saved, gets an empty status.
    const T_FiscalDeviceDM *holder = HolderOfRow(DataTable->FieldByName(u"FPR_ID"_s).AsInteger());
    DataTable->FieldByName(u"FD_STATUS"_s)
        .SetAsString(holder ? T_TerminalDeviceDM::StatusText(holder->GetStatus()) : QString());
}

// Compares the holder as it runs now with the row as it stands in the dataset, unsaved edits
// included. That is why it has to run before the post is applied. The result is split: whether to
// restart goes into m_check for AfterRowPost, whether to go on is returned, and only
// BeforeRowDelete uses the returned part.
bool TFiscalPrintersForm::CheckActiveHolder(bool deleting)
{
    m_check = TPendingHolder();
    int place = -1;
    T_FiscalDeviceDM *holder = HolderOfRow(DataTable->FieldByName(u"FPR_ID"_s).AsInteger(), &place);
    m_check.Place = place;
    TDeviceRowState row;
    row.ModelCode = DataTable->FieldByName(u"FPR_TYPE"_s).AsInteger();
    row.Params = DataTable->FieldByName(u"FPR_DATA"_s).AsBytes();
    // Only the exact text T counts as enabled; an empty field is read as disabled.
    row.Enabled = DataTable->FieldByName(u"FPR_ENABLE"_s).AsString() == u"T"_s;
    row.PCName = DataTable->FieldByName(u"FPR_PCNAME"_s).AsString();
    row.Description = DataTable->FieldByName(u"FPR_DESC"_s).AsString();
    const TDeviceRowDecision decision = CheckRunningDevice(holder, row, deleting);
    m_check.ActivateAfterSave = decision.Restart;
    return decision.Proceed;
}

// An existing row is activated later only if the check decided on a restart. A new row has no
// running device to ask about, so it is marked for activation at once.
void TFiscalPrintersForm::BeforeRowPost(bool &)
{
    // The check's answer does not stop the save.
    m_check = TPendingHolder();
    if (DataTable->FieldByName(u"FPR_ID"_s).AsInteger() > 0)
        CheckActiveHolder(false);
    else
        m_check.ActivateAfterSave = true;
}

void TFiscalPrintersForm::AfterRowPost()
{
    const qint32 id = DataTable->FieldByName(u"FPR_ID"_s).AsInteger();
    // Filed by id because several rows can be posted before one apply. Posting the same row again
    // replaces its earlier decision.
    if (id > 0)
        m_pending[id] = m_check;
    m_check = TPendingHolder();
}

// Creates a holder and hands it to the registry, without activating it; AfterSave does that once
// it has filled in the row's values. The place is the list's size before the append: with three
// printers present the new one gets place and DeviceNumber 3. Gives -1 when there is no registry
// or the factory returns nothing.
int TFiscalPrintersForm::LoadHolderOfRow(qint32 rowId)
{
    if (!Registry)
        return -1;
    std::unique_ptr<T_TerminalDeviceDM> holder = DeviceHolderFactory().Create(HolderKind::FiscalPrinter);
    if (!holder)
        return -1;
    const int place = int(Registry->FiscalPrinters.size());
    holder->DeviceNumber = place;
    holder->RowId = rowId;
    Registry->FiscalPrinters.push_back(std::move(holder));
    return place;
}

// Runs after the rows are stored. The pending list is swapped out first, so a decision is used
// once at most and a delete cannot leave old ones for the next save.
void TFiscalPrintersForm::AfterSave(int mode)
{
    // Locate in the loop moves the cursor from row to row, so the operator's position is noted
    // here and restored at the end.
    const QVariant current = DataTable->FieldByName(u"FPR_ID"_s).Value();
    std::map<qint32, TPendingHolder> pending;
    pending.swap(m_pending);
    if (mode == amDelete)
        return;
    for (auto &[rowId, decision] : pending) {
        // The try stands inside the loop so that a printer that fails to start does not keep the
        // remaining rows from being handled.
        try {
            int place = -1;
            T_FiscalDeviceDM *holder = HolderOfRow(rowId, &place);
            bool activate = decision.ActivateAfterSave;
            if (!holder) {
                // A new row, or one added on another computer: its holder is loaded by id.
                place = LoadHolderOfRow(rowId);
                holder = place < 0 ? nullptr
                                   : qobject_cast<T_FiscalDeviceDM *>(Registry->FiscalPrinters[place].get());
                activate = true;
            }
            // The values below are read from the current row, so the cursor has to stand on this
            // printer first. A row that can no longer be found is passed over.
            if (!holder || !DataTable->Locate(u"FPR_ID"_s, rowId))
                continue;
            // Rates, departments and description are refreshed even when no restart was decided.
            // For example, if row 7 only got a new description and the check asked for no restart,
            // its holder takes the new text and its port stays open.
            holder->DecodeVatRates(DataTable->FieldByName(u"FPR_VAT"_s).AsBytes());
            holder->DecodeDepartments(DataTable->FieldByName(u"FPR_DEP"_s).AsBytes());
            holder->Description = DataTable->FieldByName(u"FPR_DESC"_s).AsString();
            if (activate) {
                // An open device is closed first, so that the new driver can open its port.
                if (holder->Active)
                    holder->Deactivate();
                holder->Activate();
            }
        } catch (const std::exception &) {
            // The row is stored; its printer is activated at the next start.
        }
    }
    // Reads the rows again so that the status column shows the holders as they are after
    // activation.
    DataTable->Refresh();
    if (!current.isNull())
        DataTable->Locate(u"FPR_ID"_s, current);
}

// Here, unlike on a save, the operator's answer counts: false stops the delete. A row without a
// stored id has no holder to ask about and keeps the result it came with.
void TFiscalPrintersForm::BeforeRowDelete(bool &result)
{
    if (DataTable->FieldByName(u"FPR_ID"_s).AsInteger() > 0)
        result = CheckActiveHolder(true);
}

void TFiscalPrintersForm::ButtonPrmClick()
{
    try {
        // Saving first matters for a new row: AfterSave gives it the holder that the dialog needs.
        // If the save is refused, or the row still has no holder, the click ends without a dialog.
        if (!SaveRecord())
            return;
        T_FiscalDeviceDM *holder = HolderOfRow(DataTable->FieldByName(u"FPR_ID"_s).AsInteger());
        if (!holder)
            return;
        std::unique_ptr<T_ModalForm> dialog = CreateFiscalParamForm(holder);
        if (!dialog) {
            ShowMessageKind(
                tr("Οι παράμετροι αυτού του μοντέλου δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"),
                QString(), MessageIcon::Information);
            return;
        }
        // The table is read again only after OK; a cancelled dialog leaves the list as it was.
        if (ExecDialog(*dialog) == mrOk)
            DataTable->Refresh();
    } catch (const std::exception &) {
    }
}

void TFiscalPrintersForm::SpoolBtnClick()
{
    // A row that has not been stored has no id for jobs to refer to, so there is no list to show.
    const qint32 id = DataTable->FieldByName(u"FPR_ID"_s).AsInteger();
    if (id < 1)
        return;
    // The form has no parent and is deleted here after it closes. The guarded pointer turns null
    // if the form was destroyed while it was shown, which prevents a second delete.
    const QPointer<QWidget> jobs(new TFiscalPrintJobForm(id));
    ShowJobList(*jobs);
    if (jobs)
        delete jobs.data();
}

// ---------------------------------------------------------------- job list

TFiscalPrintJobForm::TFiscalPrintJobForm(qint32 printerId, QWidget *parent)
    : T_AuxForm(parent)
    , OperationLDS(new TLookupDataSet({ u"1=Απόδειξη Ενοικίασης"_s, u"6=Παραστατικό πώλησης"_s }, this))
    , m_printerId(printerId)
{
    setObjectName(u"FiscalPrintJobForm"_s);
    setWindowTitle(tr("Εκκρεμείς εκτυπώσεις"));
    // Oldest job first. The printer's id is a parameter that FormCreate fills in.
    DataTable->SetSelectSQL(u"SELECT * FROM FISCALPRINTJOB WHERE FPR_ID = :FPR_ID ORDER BY FJ_DATE "_s);
    // Only the workstation and the date can be written back; the job's content, origin and printer
    // stay as they were queued.
    DataTable->SetModifySQL(u"UPDATE FISCALPRINTJOB SET FJ_PCNAME = :FJ_PCNAME, FJ_DATE = :FJ_DATE "
                            "WHERE FJ_ID = :OLD_FJ_ID"_s);
    DataTable->SetDeleteSQL(u"DELETE FROM FISCALPRINTJOB WHERE FJ_ID = :OLD_FJ_ID"_s);
    DataTable->SetRefreshSQL(u"SELECT * FROM FISCALPRINTJOB WHERE FJ_ID = :FJ_ID"_s);
    DataTable->AddField(u"FJ_ID"_s, ftInteger).SetVisible(false);
    DataTable->AddField(u"FPR_ID"_s, ftInteger).SetVisible(false);
    DataTable->AddField(u"FJ_PCNAME"_s, ftString, 39).SetDisplayLabel(tr("Θέση εργασίας"));
    DataTable->AddField(u"FJ_DATE"_s, ftDateTime).SetDisplayLabel(tr("Ημερ/νία"));
    DataTable->AddField(u"FJ_OPER"_s, ftInteger).SetVisible(false);
    TField &origin = DataTable->AddLookupField(
        u"OPER"_s, ftString, 30, u"FJ_OPER"_s, OperationLDS, u"Key"_s, u"Value"_s);
    origin.SetDisplayLabel(tr("Προέλευση"));
    origin.SetVisible(false);
    DataTable->AddField(u"FJ_DATA"_s, ftMemo).SetVisible(false);
    DataTable->AddField(u"FJ_RECID"_s, ftInteger).SetVisible(false);
    DataTable->Loaded();
    MasterGrid->SetColumns(
        { { u"FJ_PCNAME"_s, tr("Θέση εργασίας"), 160, true }, { u"FJ_DATE"_s, tr("Ημερ/νία"), 150, true } });
    // New rows are refused; a double-click does nothing.
    FormAction().OnInsert = [](bool &result) { result = false; };
    // The handler above already refuses an insert by whatever way it arrives. Hiding and disabling
    // these controls only keeps the operator from being offered one.
    ToolNew->hide();
    RecNew->setEnabled(false);
    MenuInsert->setVisible(false);
    NewDetail->setVisible(false);
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
}

TFiscalPrintJobForm::~TFiscalPrintJobForm() = default;

void TFiscalPrintJobForm::FormCreate()
{
    OperationLDS->Open();
    // Has to be set before the inherited FormCreate, so that the query is not opened without its
    // printer id.
    DataTable->ParamByName(u"FPR_ID"_s).SetValue(m_printerId);
    T_AuxForm::FormCreate();
}

// ---------------------------------------------------------------- control panel

TFiscalPrinterControl::TFiscalPrinterControl(T_TerminalsDM *registry, QWidget *parent)
    : T_ModalForm(parent)
    , FiscalBox(new QComboBox(PanClient))
    , DLine1(new QLineEdit(PanClient))
    , DLine2(new QLineEdit(PanClient))
    , BtnXReport(new QPushButton(u"X Report"_s, PanClient))
    , BtnZReport(new QPushButton(u"Z Report"_s, PanClient))
    , BtnFeed1(new QPushButton(tr("Aπ^"), PanClient))
    , BtnFeed2(new QPushButton(tr("Ημ^"), PanClient))
    , SpeedButton1(new QPushButton(tr("Έκδοση "), PanClient))
    , SpeedButton2(new QPushButton(tr("Ακύρωση"), PanClient))
    , m_registry(registry ? registry : TerminalDevicesDM)
{
    setObjectName(u"FiscalPrinterControl"_s);
    setWindowTitle(tr("Φορολογικός Εκτυπωτής"));
    BtnOk->hide();
    BtnCancel->setText(tr("Κλείσιμο"));
    FiscalBox->setObjectName(u"FiscalBox"_s);
    // The two lines are output only: their text comes from the device's display through
    // TakeDisplayLines.
    for (QLineEdit *line : { DLine1, DLine2 }) {
        line->setReadOnly(true);
        line->setStyleSheet(u"QLineEdit { background: black; color: #00ff00; }"_s);
    }
    DLine1->setObjectName(u"DLine1"_s);
    DLine2->setObjectName(u"DLine2"_s);
    BtnFeed1->setObjectName(u"BtnFeed1"_s);
    BtnFeed2->setObjectName(u"BtnFeed2"_s);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);

    auto *pages = new QTabWidget(PanClient);
    auto *device = new QWidget(pages);
    pages->addTab(device, tr("Ταμειακό"));
    pages->addTab(new QWidget(pages), tr("Στοιχεία"));
    auto *grid = new QGridLayout(device);
    grid->addWidget(FiscalBox, 0, 0, 1, 4);
    grid->addWidget(DLine1, 1, 0, 1, 4);
    grid->addWidget(DLine2, 2, 0, 1, 4);
    grid->addWidget(BtnXReport, 3, 0);
    grid->addWidget(BtnZReport, 3, 1);
    grid->addWidget(BtnFeed1, 3, 2);
    grid->addWidget(BtnFeed2, 3, 3);
    grid->addWidget(SpeedButton1, 4, 0, 1, 2);
    grid->addWidget(SpeedButton2, 4, 2, 1, 2);
    // The keypad and the department keys have no action of their own.
    const QStringList keys { u"7"_s, u"8"_s, u"9"_s, u"C"_s, u"4"_s, u"5"_s, u"6"_s, u"x"_s, u"1"_s, u"2"_s,
        u"3"_s, u","_s, u"0"_s, u"00"_s };
    // Four keys to a row, from grid row 5 on. The key "5" has index 5, so it goes to row 5 + 5 / 4
    // = 6, column 5 % 4 = 1. The 14 keys end in row 8, which is why the departments start at row
    // 9; a longer key list would need that start moved.
    for (int i = 0; i < keys.size(); ++i)
        grid->addWidget(new QPushButton(keys.at(i), device), 5 + i / 4, i % 4);
    for (int i = 0; i < 8; ++i)
        grid->addWidget(new QPushButton(tr("ΤΜΗΜΑ %1").arg(i + 1), device), 9 + i / 4, i % 4);
    auto *client = qobject_cast<QBoxLayout *>(PanClient->layout());
    if (client)
        client->addWidget(pages);
    else
        (new QVBoxLayout(PanClient))->addWidget(pages);

    connect(BtnXReport, &QPushButton::clicked, this, &TFiscalPrinterControl::XReportClick);
    connect(BtnZReport, &QPushButton::clicked, this, &TFiscalPrinterControl::ZReportClick);
    connect(BtnFeed1, &QPushButton::clicked, this, &TFiscalPrinterControl::Feed1Click);
    connect(BtnFeed2, &QPushButton::clicked, this, &TFiscalPrinterControl::Feed2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFiscalPrinterControl::IssueClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFiscalPrinterControl::VoidClick);

    // One entry per fiscal printer, then per cash register, of the registry.
    for (int kind : { 2, 1 }) {
        const auto *holders = HolderList(m_registry, kind);
        if (!holders)
            continue;
        for (size_t place = 0; place < holders->size(); ++place) {
            const T_TerminalDeviceDM *holder = (*holders)[place].get();
            // Empty places and holders with a negative RowId are left out, so an index in the box
            // is not an index in the registry.
            if (!holder || holder->RowId < 0)
                continue;
            // m_entries and FiscalBox have to grow together, since FiscalBoxChange uses the box's
            // index to find the entry. If the middle one of three printers is skipped, box items 0
            // and 1 stand for places 0 and 2.
            m_entries.push_back({ kind, int(place) });
            FiscalBox->addItem(holder->Description);
        }
    }
    // Last, this computer's station device, whether the sales window has it running or not.
    if (m_registry && (m_registry->RetailClient || StationDeviceDefined())) {
        m_entries.push_back({ StationEntry, 0 });
        FiscalBox->addItem(m_registry->RetailClient ? m_registry->RetailClient->Description : tr("Εντατική λιανική POS"));
    }
    // Connected after the box is filled, so that adding items does not choose a device.
    connect(FiscalBox, &QComboBox::currentIndexChanged, this, &TFiscalPrinterControl::FiscalBoxChange);
    if (!m_entries.empty()) {
        FiscalBox->setCurrentIndex(0);
        // The box selects its first item by itself when it is filled, so setCurrentIndex(0) brings
        // no change signal and the first holder has to be chosen by this direct call.
        FiscalBoxChange(0);
    }
}

// Closing gives the display lines back; a station device the panel started
// itself is freed, one the sales window runs stays.
TFiscalPrinterControl::~TFiscalPrinterControl()
{
    // The lines go back first, while the display and both edit fields still exist. Freeing the
    // station device before that could leave the mirror with a display that is gone.
    ReleaseDisplayLines();
    if (m_startedStationDevice && m_registry)
        m_registry->FreeRetailClient();
}

bool TFiscalPrinterControl::StationDeviceDefined()
{
    try {
        return fb::SelectValue(DataMod->IBTransaction,
                               u"SELECT COUNT(*) FROM RETAILCLIENT RC, POSSETUP PS WHERE RC.PS_ID = PS.PS_ID "
                               "AND RC.RC_TYPE <> 100"_s)
                   .toInt()
               > 0;
    } catch (const std::exception &) {
        // A failed query counts as no station device: the panel still opens and offers the other
        // entries.
        return false;
    }
}

// Needs a registry, which holds because the station entry is added only when there is one. It
// blocks until the device runs or the operator declines; declining gives null, and the panel then
// has no chosen device.
T_FiscalDeviceDM *TFiscalPrinterControl::StationDevice()
{
    if (!m_registry->RetailClient) {
        while (!m_registry->CreateRetailClient()) {
            // What a failed attempt left behind is freed before the question, so the next try
            // starts from nothing and a refusal leaves RetailClient empty.
            m_registry->FreeRetailClient();
            if (AskQuestion(tr("Ανεπιτυχής σύνδεση με το POS\r\nΕπανάληψη διαδικασίας σύνδεσης;"), QString(), mrYes)
                != mrYes)
                return nullptr;
        }
        // Set only when the panel did the starting. The destructor frees the device on this flag
        // alone, so one that was already running is left in place.
        m_startedStationDevice = true;
    }
    return qobject_cast<T_FiscalDeviceDM *>(m_registry->RetailClient.get());
}

void TFiscalPrinterControl::FiscalBoxChange(int index)
{
    // The old device's lines are returned before the choice changes, because StationDevice may ask
    // questions or fail. In the meantime, and for an index of -1, there is no chosen holder and
    // the buttons do nothing.
    ReleaseDisplayLines();
    m_holder = nullptr;
    if (index >= 0 && index < int(m_entries.size())) {
        const TEntry &entry = m_entries[size_t(index)];
        if (entry.Kind == StationEntry) {
            m_holder = StationDevice();
        } else {
            const auto *holders = HolderList(m_registry, entry.Kind);
            // The place was noted when the panel was built, so it is checked against the list's
            // present size before use.
            if (holders && entry.Place < int(holders->size()))
                m_holder = qobject_cast<T_FiscalDeviceDM *>((*holders)[size_t(entry.Place)].get());
        }
    }
    TakeDisplayLines();
}

void TFiscalPrinterControl::TakeDisplayLines()
{
    T_CustomerDisplayDM *display = m_holder ? m_holder->GetOnScreenDisplay() : nullptr;
    // Taking the same display twice is avoided, which makes this cheap to call after every report
    // or receipt: it acts only when the device has a display that is not the one already held.
    if (!display || m_lines.Display() == display)
        return;
    ReleaseDisplayLines();
    // The functions hold plain pointers to the edit fields, so the display may use them only until
    // ReleaseDisplayLines.
    m_lines.Take(display, { [line = DLine1](const QString &text) { line->setText(text); },
                            [line = DLine2](const QString &text) { line->setText(text); } });
}

void TFiscalPrinterControl::ReleaseDisplayLines()
{
    m_lines.Release(m_lines.Display(),
                    { [line = DLine1] { return line->text(); }, [line = DLine2] { return line->text(); } });
}

bool TFiscalPrinterControl::Confirm(const QString &question)
{
    // Only Yes counts as consent; closing the question or any other answer leaves the device
    // alone.
    return AskQuestion(question, QString(), mrNo) == mrYes;
}

void TFiscalPrinterControl::XReportClick()
{
    // Without a chosen holder the question is not even asked. The display is looked up again
    // afterwards, in case the run brought up a different one.
    if (m_holder && Confirm(tr("Επιβεβαίωση έκδοσης X Report")))
        m_holder->RunXReport();
    TakeDisplayLines();
}

void TFiscalPrinterControl::ZReportClick()
{
    if (m_holder && Confirm(tr("Επιβεβαίωση έκδοσης Z Report")))
        m_holder->RunZReport();
    TakeDisplayLines();
}

void TFiscalPrinterControl::Feed1Click()
{
    // Feeding asks for no confirmation. The two feed buttons differ only in the number passed on,
    // 0 here and 1 in Feed2Click.
    if (m_holder)
        m_holder->AdvancePaper(0);
}

void TFiscalPrinterControl::Feed2Click()
{
    if (m_holder)
        m_holder->AdvancePaper(1);
}

void TFiscalPrinterControl::IssueClick()
{
    // The conditions are tested from left to right, so the driver is looked at after the answer,
    // as it is at that moment. A holder without a driver still asks, but then nothing is issued.
    // VoidClick works the same way.
    if (m_holder && Confirm(tr("Επιβεβαίωση έκδοσης ανοικτής απόδειξης")) && m_holder->PosDriver)
        m_holder->DriverPrinter()->FinishReceiptInCash();
    TakeDisplayLines();
}

void TFiscalPrinterControl::VoidClick()
{
    if (m_holder && Confirm(tr("Επιβεβαίωση ακύρωσης απόδειξης")) && m_holder->PosDriver)
        m_holder->DriverPrinter()->VoidReceipt();
    TakeDisplayLines();
}
