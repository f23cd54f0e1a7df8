/*
 * Edits the rows of table SCALE in a grid and lets a model-specific dialog work on the current
 * row. The constructor describes the whole DataTable: its SQL, fields, lookups and defaults;
 * FormCreate opens the lookup lists before the base form starts. ParamsClick, reached by button or
 * double-click, runs the dialog and then saves or cancels the row, rolling back on a database
 * error. Changing the model clears SC_TABLE, so a parameter block stays tied to the model it was
 * made for.
 */
#include "ScaleForm.h"

#include "ScaleModels.h"
#include "ScaleParamForms.h"

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <framework/recordforms/ProjClss.h>

#include <QBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

TScaleForm::TScaleForm(QWidget *parent)
    : T_AuxForm(parent)
    , ModelLDS(new TLookupDataSet(ScaleModelLines(), this))
    , PortLDS(new TLookupDataSet(ScalePortLines(), this))
    , BaudLDS(new TLookupDataSet(ScaleBaudLines(), this))
    , ParityLDS(new TLookupDataSet(ScaleParityLines(), this))
    , DataBitsLDS(new TLookupDataSet(ScaleDataBitsLines(), this))
    , StopBitsLDS(new TLookupDataSet(ScaleStopBitsLines(), this))
    , ButtonPrm(new QPushButton(tr("Παράμετροι"), PanButton))
{
    setObjectName(u"ScaleForm"_s);
    setWindowTitle(tr("Ζυγιστικές Μηχανές"));
    ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };

    const QString columns = u"SC_ID, SCT_ID, SC_DESC, SC_ENABLE, SC_PORTNO, SC_BAUD, SC_STOPBIT, SC_PARITY, "
                            "SC_DATA, SC_TABLE"_s;
    // ADDRESS and WIDTH are constants computed by the query, 0 and 24, so the insert and update
    // statements leave them out; the refresh statement has to compute them in the same way.
    DataTable->SetSelectSQL(u"SELECT S.*, CAST(0 AS INTEGER) ADDRESS, CAST(24 AS INTEGER) WIDTH FROM SCALE S "
                            "ORDER BY /*ORD1*/ SC_DESC"_s);
    DataTable->SetInsertSQL(u"INSERT INTO SCALE ("_s + columns
                            + u") VALUES (:SC_ID, :SCT_ID, :SC_DESC, :SC_ENABLE, :SC_PORTNO, :SC_BAUD, "
                              ":SC_STOPBIT, :SC_PARITY, :SC_DATA, :SC_TABLE)"_s);
    DataTable->SetModifySQL(u"UPDATE SCALE SET SCT_ID = :SCT_ID, SC_DESC = :SC_DESC, SC_ENABLE = :SC_ENABLE, "
                            "SC_PORTNO = :SC_PORTNO, SC_BAUD = :SC_BAUD, SC_STOPBIT = :SC_STOPBIT, "
                            "SC_PARITY = :SC_PARITY, SC_DATA = :SC_DATA, SC_TABLE = :SC_TABLE "
                            "WHERE SC_ID = :OLD_SC_ID"_s);
    DataTable->SetDeleteSQL(u"DELETE FROM SCALE WHERE SC_ID = :OLD_SC_ID"_s);
    DataTable->SetRefreshSQL(u"SELECT S.*, CAST(0 AS INTEGER) ADDRESS, CAST(24 AS INTEGER) WIDTH FROM SCALE S "
                             "WHERE SC_ID = :SC_ID"_s);
    DataTable->SetSequence(u"SCALE_SEQ"_s);
    DataTable->SetSequenceField(u"SC_ID"_s);

    DataTable->AddField(u"SC_ID"_s, ftInteger).SetVisible(false);
    TField &description = DataTable->AddField(u"SC_DESC"_s, ftString, 19);
    description.SetDisplayLabel(tr("Περιγραφή"));
    description.SetRequired(true);
    TField &model = DataTable->AddField(u"SCT_ID"_s, ftInteger);
    model.SetVisible(false);
    model.SetRequired(true);
    // Another model never reads the block of the one before.
    model.OnValidate = [](TField &field) { field.DataSet()->FieldByName(u"SC_TABLE"_s).Clear(); };
    DataTable->AddLookupField(u"SCT_DESC"_s, ftString, 29, u"SCT_ID"_s, ModelLDS, u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Τύπος"));
    DataTable->AddField(u"SC_ENABLE"_s, ftString, 1).SetVisible(false);
    DataTable
        ->AddLookupField(u"SC_ONOFF"_s, ftString, 10, u"SC_ENABLE"_s, DataMod ? DataMod->YesNoLDS : nullptr,
            u"Key"_s, u"Value"_s)
        .SetDisplayLabel(tr("Ενεργή"));
    for (const char *name : { "SC_PORTNO", "SC_BAUD", "SC_STOPBIT", "SC_PARITY", "SC_DATA", "ADDRESS" })
        DataTable->AddField(QLatin1String(name), ftInteger).SetVisible(false);
    TField &width = DataTable->AddField(u"WIDTH"_s, ftInteger);
    width.SetVisible(false);
    width.SetDisplayLabel(tr("Πλάτος"));
    DataTable->AddField(u"SC_TABLE"_s, ftBlob).SetVisible(false);
    // Pairs a stored code with its text from a list, so a hidden field such as BAUDRATE gives the
    // list's Value for the Key in SC_BAUD.
    const auto hiddenLookup = [this](const QString &name, const QString &key, TLookupDataSet *list,
                                     const QString &label) {
        TField &field = DataTable->AddLookupField(name, ftString, 20, key, list, u"Key"_s, u"Value"_s);
        field.SetDisplayLabel(label);
        field.SetVisible(false);
    };
    hiddenLookup(u"COMPORT"_s, u"SC_PORTNO"_s, PortLDS, tr("Θύρα"));
    hiddenLookup(u"BAUDRATE"_s, u"SC_BAUD"_s, BaudLDS, tr("Baud Rate"));
    hiddenLookup(u"PARITY"_s, u"SC_PARITY"_s, ParityLDS, tr("Parity"));
    hiddenLookup(u"DATABIT"_s, u"SC_DATA"_s, DataBitsLDS, tr("Data Bits"));
    hiddenLookup(u"STOPBIT"_s, u"SC_STOPBIT"_s, StopBitsLDS, tr("Stop Bits"));
    DataTable->Loaded();
    MasterGrid->SetColumns({ { u"SC_DESC"_s, tr("Περιγραφή"), 170, true },
        { u"SCT_DESC"_s, tr("Τύπος"), 220, true }, { u"SC_ONOFF"_s, tr("Ενεργή"), 70, true } });

    ButtonPrm->setObjectName(u"ButtonPrm"_s);
    // The button goes first in the row if the panel has a box layout; otherwise it stays a child
    // of PanButton without a place in a layout.
    if (auto *row = qobject_cast<QBoxLayout *>(PanButton->layout()))
        row->insertWidget(0, ButtonPrm);
    connect(ButtonPrm, &QPushButton::clicked, this, &TScaleForm::ParamsClick);
    // Without this disconnect a double-click would run the base form's handler as well as
    // ParamsClick.
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, &TScaleForm::ParamsClick);

    TFormAction &action = FormAction();
    // The handler set before is copied into the lambda and runs first, so its defaults stay and
    // SC_ENABLE "T" is set on top. Calling action.OnDefaultValues inside instead would call itself
    // without end.
    action.OnDefaultValues = [inherited = action.OnDefaultValues](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        dataSet.FieldByName(u"SC_ENABLE"_s).SetAsString(u"T"_s);
    };
}

TScaleForm::~TScaleForm() = default;

void TScaleForm::FormCreate()
{
    for (TLookupDataSet *list : { ModelLDS, PortLDS, BaudLDS, ParityLDS, DataBitsLDS, StopBitsLDS })
        list->Open();
    T_AuxForm::FormCreate();
}

void TScaleForm::ParamsClick()
{
    // An empty table has no row to work on, except while inserting: the new row is not posted yet
    // but can already take parameters.
    if (!DataTable->Active() || (DataTable->IsEmpty() && DataTable->State() != dsInsert))
        return;
    const int model = DataTable->FieldByName(u"SCT_ID"_s).AsInteger();
    std::unique_ptr<T_ModalForm> dialog = CreateScaleParamForm(model, DataTable, this);
    if (!dialog)
        return;
    if (const TScaleModel *known = ScaleModel(model); known && known->Serial)
        SetScaleModelText(*dialog, DataTable->FieldByName(u"SCT_DESC"_s).AsString());
    const int result = ExecDialog(*dialog);
    dialog.reset();
    if (result == mrOk) {
        try {
            // The order matters: CheckBrowseMode posts the open edit, ApplyUpdates sends the
            // cached changes to the database, and CommitUpdates drops the cache only after the
            // commit has held, so a failure up to then can still be undone.
            DataTable->CheckBrowseMode();
            DataTable->ApplyUpdates();
            IBTransaction1().commitRetaining();
            DataTable->CommitUpdates();
        } catch (const fb::DatabaseError &error) {
            // Database and cache are taken back together; undoing only one would leave the grid
            // showing what the table does not hold.
            IBTransaction1().rollbackRetaining();
            DataTable->CancelUpdates();
            ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
        }
    } else if (DataTable->State() == dsEdit || DataTable->State() == dsInsert) {
        // Any result other than mrOk drops the pending edit, a half-entered new row too; a row not
        // being edited needs nothing.
        DataTable->Cancel();
    }
}

void RegisterScaleForm(TFormRegistry &registry)
{
    registry.Register(u"TScaleForm"_s, [] { return new TScaleForm; });
}
