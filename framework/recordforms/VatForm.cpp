/*
 * Sets up the dataset behind the grid of VAT categories and guards its code column while it is
 * edited. The constructor hands over the SQL and the key sequence first, then adds the fields and
 * calls Loaded() last. From then on a value set in VAT_CODE goes through the validator, which
 * either returns or leaves through ShowErrorAbort. The registry function lets the window be
 * created by its class name.
 */
#include "VatForm.h"

#include "ProjClss.h"
#include "Vats.h"

#include <core/data/UniqueCode.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ui/Dlgs.h>

TVatForm::TVatForm(QWidget *parent)
    : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("VatForm"));
    setWindowTitle(tr("Κατηγορίες ΦΠΑ"));
    DataTable->SetSelectSQL(
        QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION FROM VAT /*ORD1*/"));
    DataTable->SetInsertSQL(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) "
                                           "VALUES (:VAT_ID, :VAT_CODE, :VAT_DATA, :VAT_DATA2)"));
    DataTable->SetModifySQL(QStringLiteral("UPDATE VAT SET VAT_CODE = :VAT_CODE, VAT_DATA = :VAT_DATA, "
                                           "VAT_DATA2 = :VAT_DATA2 WHERE VAT_ID = :OLD_VAT_ID"));
    DataTable->SetDeleteSQL(QStringLiteral("DELETE FROM VAT WHERE VAT_ID = :OLD_VAT_ID"));
    DataTable->SetRefreshSQL(QStringLiteral(
        "SELECT VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION FROM VAT WHERE VAT_ID = :VAT_ID"));
    DataTable->SetSequence(QStringLiteral("VAT_SEQ"));
    DataTable->SetSequenceField(QStringLiteral("VAT_ID"));
    DataTable->SetSequenceMode(TFIBDataSet::OnPost);

    DataTable->AddField(QStringLiteral("VAT_ID"), ftInteger).SetVisible(false);
    TField &code = DataTable->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    code.SetDisplayLabel(tr("Κωδικός"));
    code.OnValidate = [this](TField &field) { DataTableVAT_CODEValidate(field); };
    DataTable->AddField(QStringLiteral("VAT_DATA"), ftBCD, 2).SetDisplayLabel(tr("ΦΠΑ %"));
    TField &islands = DataTable->AddField(QStringLiteral("VAT_DATA2"), ftBCD, 2);
    islands.SetDisplayLabel(tr("ΦΠΑ% (Νήσων)"));
    islands.SetRequired(true);
    // Read by the select and the refresh but absent from the insert and update, so these
    // statements do not write it.
    DataTable->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetReadOnly(true);
    DataTable->Loaded();
}

TVatForm::~TVatForm() = default;

void TVatForm::DataTableVAT_CODEValidate(TField &field)
{
    if (!IsAcceptedVatCode(field.AsString()))
        ShowErrorAbort(tr("Μη αποδεκτός κωδικός ΦΠΑ"));
    // The code names the VAT class of documents and devices: one category per code.
    // The table is a handful of rows, all of them in the grid.
    const QString code = field.AsString();
    // An empty code passes IsAcceptedVatCode, so it gets this far; without the return, two rows
    // still lacking a code would count as duplicates.
    if (code.isEmpty())
        return;
    // The row being edited is left out of the comparison, so typing its own code again is
    // accepted. With codes "1" and "2" and the second row active, "2" is compared with "1" alone.
    const int current = DataTable->ActiveRow();
    for (int row = 0; row < DataTable->RecordCount(); ++row)
        if (row != current && DataTable->ValueAt(row, field).toString() == code)
            ShowErrorAbort(DuplicateCodeMessage(code));
}

void RegisterVatForm(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TVatForm"), [] { return new TVatForm; });
}
