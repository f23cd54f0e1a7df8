/*
 * Edits the CR rows in a grid and keeps the registry's holders in step with them. Saving runs in
 * stages: BeforePost asks about a running device and leaves the answer in m_restart, AfterPost
 * files that answer under the row's CR_ID in m_pending, and AfterCacheUpd passes the collected
 * rows to AfterSave, which creates missing holders and restarts those marked. The status column
 * and the parameter button find a row's holder through HolderOfRow, so a row without one shows no
 * status and opens no dialog. Holders belong to the registry; the form uses plain pointers to
 * them.
 */
#include "CashRegisterForm.h"

#include <devices/holders/ParamForms.h>
#include <devices/holders/RunningDeviceCheck.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/forms/ModlFrm.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QBoxLayout>
#include <QPushButton>

#include <exception>

using namespace Qt::StringLiterals;

TCashRegisterForm::TCashRegisterForm(QWidget *parent)
    : T_AuxForm(parent)
    , Registry(TerminalDevicesDM)
    , ModelLDS(new TLookupDataSet(this))
    , POSSetupFDS(new TFIBDataSet(this))
    , ButtonPrm(new QPushButton(tr("Παράμετροι"), PanButton))
{
    setObjectName(u"CashRegisterForm"_s);
    setWindowTitle(tr("Ταμειακές Μηχανές"));
    ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };

    POSSetupFDS->setObjectName(u"POSSetupFDS"_s);
    POSSetupFDS->SetSelectSQL(u"SELECT * \nFROM POSSETUP\nWHERE PS_TYPE =0\nORDER BY PS_ID"_s);
    POSSetupFDS->AddField(u"PS_ID"_s, ftInteger);
    POSSetupFDS->AddField(u"PS_DESC"_s, ftString, 19);

    DataTable->SetSelectSQL(u"SELECT * FROM CR /*FLT1*/ ORDER BY /*ORD1*/ CR_ID"_s);
    DataTable->SetInsertSQL(u"INSERT INTO CR (CR_ID, CRT_ID, CR_DESC, CR_ENABLE, CR_TABLE, CR_PCNAME, PS_ID, CR_VAT, "
                            "CR_DEP) VALUES (:CR_ID, :CRT_ID, :CR_DESC, :CR_ENABLE, :CR_TABLE, :CR_PCNAME, :PS_ID, "
                            ":CR_VAT, :CR_DEP)"_s);
    DataTable->SetModifySQL(u"UPDATE CR SET CRT_ID = :CRT_ID, CR_DESC = :CR_DESC, CR_ENABLE = :CR_ENABLE, "
                            "CR_TABLE = :CR_TABLE, CR_PCNAME = :CR_PCNAME, PS_ID = :PS_ID, CR_VAT = :CR_VAT, "
                            "CR_DEP = :CR_DEP WHERE CR_ID = :OLD_CR_ID"_s);
    DataTable->SetDeleteSQL(u"DELETE FROM CR WHERE CR_ID = :OLD_CR_ID"_s);
    DataTable->SetRefreshSQL(u"SELECT * FROM CR WHERE CR_ID = :CR_ID"_s);
    DataTable->SetSequence(u"CR_SEQ"_s);
    DataTable->SetSequenceField(u"CR_ID"_s);
    // The id is drawn from CR_SEQ when the row is posted, not when it is inserted. A row being
    // entered therefore has no positive CR_ID yet, and the tests for an id above 0 tell stored
    // rows from new ones.
    DataTable->SetSequenceMode(TFIBDataSet::OnPost);

    DataTable->AddField(u"CR_ID"_s, ftInteger).SetVisible(false);
    TField &description = DataTable->AddField(u"CR_DESC"_s, ftString, 19);
    description.SetDisplayLabel(tr("Περιγραφή"));
    description.SetRequired(true);
    TField &model = DataTable->AddField(u"CRT_ID"_s, ftInteger);
    model.SetVisible(false);
    model.SetRequired(true);
    // The settings belong to one model: a new model starts from none.
    model.OnValidate = [](TField &field) { field.DataSet()->FieldByName(u"CR_TABLE"_s).Clear(); };
    DataTable->AddLookupField(u"CRT_DESC"_s, ftString, 63, u"CRT_ID"_s, ModelLDS, u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Τύπος"));
    DataTable->AddField(u"CR_ENABLE"_s, ftString, 1).SetVisible(false);
    // DataMod may be null when the form is built; the look-up is then declared without a list
    // instead of dereferencing it.
    DataTable
        ->AddLookupField(u"CR_ONOFF"_s, ftString, 10, u"CR_ENABLE"_s, DataMod ? DataMod->YesNoLDS : nullptr,
                         u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Ενεργή"));
    DataTable->AddField(u"CR_PCNAME"_s, ftString, 39).SetDisplayLabel(tr("Υπολογιστής"));
    TField &status = DataTable->AddField(u"FD_STATUS"_s, ftString, 40, fkCalculated);
    status.SetDisplayLabel(tr("Κατάσταση"));
    status.SetReadOnly(true);
    TField &group = DataTable->AddField(u"PS_ID"_s, ftInteger);
    group.SetVisible(false);
    group.SetRequired(true);
    DataTable->AddLookupField(u"PS_DESC"_s, ftString, 19, u"PS_ID"_s, POSSetupFDS, u"PS_ID"_s, u"PS_DESC"_s)
        .SetDisplayLabel(tr("Ομάδα Παραμέτρων"));
    DataTable->AddField(u"CR_TABLE"_s, ftBlob).SetVisible(false);
    DataTable->AddField(u"CR_VAT"_s, ftBlob).SetVisible(false);
    DataTable->AddField(u"CR_DEP"_s, ftBlob).SetVisible(false);
    // The status is read from the live holder whenever the row is calculated and is never stored.
    // It does not follow the device by itself, so code that changes a holder has to refresh the
    // table to show the new state.
    DataTable->OnCalcFields = [this](TDataSet &) {
        const T_FiscalDeviceDM *holder = HolderOfRow(DataTable->FieldByName(u"CR_ID"_s).AsInteger());
        DataTable->FieldByName(u"FD_STATUS"_s)
            .SetAsString(holder ? T_TerminalDeviceDM::StatusText(holder->GetStatus()) : QString());
    };
    DataTable->Loaded();
    MasterGrid->SetColumns({{u"CR_DESC"_s, tr("Περιγραφή"), 170, true},
                            {u"CRT_DESC"_s, tr("Τύπος"), 170, true},
                            {u"CR_ONOFF"_s, tr("Ενεργή"), 60, true},
                            {u"CR_PCNAME"_s, tr("Υπολογιστής"), 120, true},
                            {u"FD_STATUS"_s, tr("Κατάσταση"), 150, true},
                            {u"PS_DESC"_s, tr("Ομάδα Παραμέτρων"), 140, true}});

    ButtonPrm->setObjectName(u"ButtonPrm"_s);
    if (auto *row = qobject_cast<QBoxLayout *>(PanButton->layout()))
        row->insertWidget(0, ButtonPrm);
    connect(ButtonPrm, &QPushButton::clicked, this, &TCashRegisterForm::ButtonPrmClick);
    // The inherited double-click handler has to be disconnected first; otherwise one double click
    // would run both it and the parameter dialog.
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, &TCashRegisterForm::ButtonPrmClick);

    TFormAction &action = FormAction();
    // The capture copies the base form's handler before the assignment replaces it, and the same
    // pattern is used for the handlers below. The inherited one runs first, so the values set here
    // win where both set the same field.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        dataSet.FieldByName(u"CR_ENABLE"_s).SetAsString(u"T"_s);
        dataSet.FieldByName(u"CR_PCNAME"_s).SetAsString(GetPCName());
        // DefaultGroupId stays null when no POS group could be read. As PS_ID is a required field,
        // the user then has to choose one.
        dataSet.FieldByName(u"PS_ID"_s).SetValue(DefaultGroupId);
    };
    action.BeforePost = [this, inherited = action.BeforePost](bool &result) {
        if (inherited)
            inherited(result);
        // A new row keeps this true, since there is no running device to ask about. For a stored
        // row CheckRunningDevice overwrites it with its own decision, and AfterPost reads whatever
        // is left here.
        m_restart = true;
        // The order of the conditions matters: the question comes last, so the user is not asked
        // about a row that is new or that the inherited check has already refused.
        if (result && DataTable->FieldByName(u"CR_ID"_s).AsInteger() > 0 && !CheckRunningDevice(false)) {
            // Declined: nothing of the row is stored; the edit stays for the user.
            IBTransaction1().rollbackRetaining();
            result = false;
        }
    };
    action.AfterPost = [this, inherited = action.AfterPost] {
        if (inherited)
            inherited();
        // By now the sequence has given a new row its CR_ID, so new and edited rows can be filed
        // in the same way.
        const qint32 id = DataTable->FieldByName(u"CR_ID"_s).AsInteger();
        if (id > 0)
            m_pending[id] = m_restart;
    };
    action.AfterCacheUpd = [this, inherited = action.AfterCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        // Holders are touched only after the cached updates have been applied, not at the post, so
        // a device is not restarted for a row that has yet to be written.
        AfterSave(mode);
    };
    action.BeforeDelete = [this, inherited = action.BeforeDelete](bool &result) {
        if (inherited)
            inherited(result);
        if (result && DataTable->FieldByName(u"CR_ID"_s).AsInteger() > 0)
            result = CheckRunningDevice(true);
    };
}

TCashRegisterForm::~TCashRegisterForm() = default;

void TCashRegisterForm::FormCreate()
{
    QString models;
    // The model list arrives as one text with CR LF between its lines. It is loaded and opened
    // before the inherited FormCreate, so the CRT_DESC look-up has its values when the base form
    // starts its own work.
    BuildModelList({0, 1}, models);
    ModelLDS->SetData(models.split(u"\r\n"_s, Qt::SkipEmptyParts));
    ModelLDS->Open();
    T_AuxForm::FormCreate();
    try {
        POSSetupFDS->Open();
        if (!POSSetupFDS->IsEmpty()) {
            // The query sorts by PS_ID, so the default is the lowest id: with groups 3 and 7, new
            // registers start in group 3.
            POSSetupFDS->First();
            DefaultGroupId = POSSetupFDS->FieldByName(u"PS_ID"_s).Value();
        }
    } catch (const std::exception &) {
        // Without POS groups a new register has none until one is chosen.
    }
}

// Searches by the row's id, not by position, because a holder's place in the registry says nothing
// about its CR_ID. Returns null for a new row, an absent registry, an id without a holder or a
// holder that is not a fiscal device; callers must test for it.
T_FiscalDeviceDM *TCashRegisterForm::HolderOfRow(qint32 rowId) const
{
    if (!Registry || rowId <= 0)
        return nullptr;
    for (const auto &holder : Registry->CashRegisters) {
        if (holder && holder->RowId == rowId)
            return qobject_cast<T_FiscalDeviceDM *>(holder.get());
    }
    return nullptr;
}

bool TCashRegisterForm::CheckRunningDevice(bool deleting)
{
    // The decision is made on the values now in the edit buffer, which may differ from those the
    // holder is running with.
    TDeviceRowState row;
    row.ModelCode = DataTable->FieldByName(u"CRT_ID"_s).AsInteger();
    row.Params = DataTable->FieldByName(u"CR_TABLE"_s).AsBytes();
    row.Enabled = DataTable->FieldByName(u"CR_ENABLE"_s).AsString() == u"T"_s;
    row.PCName = DataTable->FieldByName(u"CR_PCNAME"_s).AsString();
    row.Description = DataTable->FieldByName(u"CR_DESC"_s).AsString();
    T_FiscalDeviceDM *holder = HolderOfRow(DataTable->FieldByName(u"CR_ID"_s).AsInteger());
    // The leading :: is required: this method has the same name and would hide the free function.
    // The holder may be null here.
    const TDeviceRowDecision decision = ::CheckRunningDevice(holder, row, deleting);
    m_restart = decision.Restart;
    return decision.Proceed;
}

void TCashRegisterForm::AfterSave(int mode)
{
    std::map<qint32, bool> pending;
    // Emptied before anything else, so neither the early return after a delete nor a failing row
    // leaves entries behind for the next apply.
    pending.swap(m_pending);
    if (mode == amDelete || !Registry)
        return;
    // The Locate calls below move the cursor; this id brings the user back to the row they were
    // on. It is null when the table is empty.
    const QVariant current = DataTable->FieldByName(u"CR_ID"_s).Value();
    for (const auto &[rowId, restart] : pending) {
        // Each row has its own try, so a device that fails to start does not keep the remaining
        // rows from being handled.
        try {
            T_FiscalDeviceDM *holder = HolderOfRow(rowId);
            bool activate = restart;
            if (!holder) {
                // A new row gets a holder of its own id at the registry's next place.
                std::unique_ptr<T_TerminalDeviceDM> created = DeviceHolderFactory().Create(HolderKind::CashRegister);
                if (!created)
                    continue;
                // The number is the index the holder is about to get, so it must be read before
                // push_back: with two registers present the new one gets 2, and its
                // RegisterNumber() is 3.
                created->DeviceNumber = int(Registry->CashRegisters.size());
                created->RowId = rowId;
                // The plain pointer is taken before the move. Moving the unique_ptr hands over
                // ownership but leaves the object where it is, so the pointer stays valid.
                holder = qobject_cast<T_FiscalDeviceDM *>(created.get());
                Registry->CashRegisters.push_back(std::move(created));
                activate = true;
            }
            // The fields read below are those of the current row, so the cursor has to stand on
            // this row before its description is copied.
            if (!holder || !DataTable->Locate(u"CR_ID"_s, rowId))
                continue;
            // The description is updated even without a restart; it needs no new activation.
            holder->Description = DataTable->FieldByName(u"CR_DESC"_s).AsString();
            if (activate) {
                // An active holder is shut down first, so that Activate starts from an inactive
                // device.
                if (holder->Active)
                    holder->Deactivate();
                holder->Activate();
            }
        } catch (const std::exception &) {
            // The row is stored; its register comes up at the next start.
        }
    }
    DataTable->Refresh();
    if (!current.isNull())
        DataTable->Locate(u"CR_ID"_s, current);
}

void TCashRegisterForm::ButtonPrmClick()
{
    // Qt does not support exceptions leaving a slot, so the whole click is handled inside the try.
    try {
        // Saving comes first because it runs AfterSave, which gives a new row its holder; the
        // search below would find none before that. A refused save ends the click.
        if (!SaveRecord())
            return;
        T_FiscalDeviceDM *holder = HolderOfRow(DataTable->FieldByName(u"CR_ID"_s).AsInteger());
        if (!holder) {
            // Never another device's settings.
            ShowMessageKind(tr("Η ταμειακή μηχανή δεν έχει φορτωθεί σε αυτόν τον υπολογιστή: οι παράμετροί της "
                               "ορίζονται μετά την επόμενη εκκίνηση"),
                            QString(), MessageIcon::Information);
            return;
        }
        std::unique_ptr<T_ModalForm> dialog = CreateFiscalParamForm(holder);
        if (!dialog) {
            ShowMessageKind(tr("Οι παράμετροι αυτού του μοντέλου δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"),
                            QString(), MessageIcon::Information);
            return;
        }
        // Only an accepted dialog reloads the table, so that the grid shows the row as it now is.
        if (ExecDialog(*dialog) == mrOk)
            DataTable->Refresh();
    } catch (const std::exception &) {
    }
}
