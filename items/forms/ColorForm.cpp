/*
 * Sets up an editable list of COLOR rows limited to one palette by the :CPID parameter. SetPalette
 * supplies that parameter and remembers the palette in m_palette, which the default-values handler
 * writes into new rows, so the query and the new rows stay on the same palette. Validating a code
 * also fills the row's barcode part.
 */
#include "ColorForm.h"

#include "SideRules.h"
#include <framework/recordforms/TableStatements.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>

TColorForm::TColorForm(QWidget *parent)
    : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("ColorForm"));
    setWindowTitle(tr("Χρωματολόγιο"));
    DataTable->SetSelectSQL(
        QStringLiteral("SELECT * FROM COLOR WHERE CP_ID=:CPID ORDER BY /*ORD1*/ CL_CODE"));
    SetTableStatements(*DataTable, QStringLiteral("COLOR"), QStringLiteral("CL_ID"),
        { QStringLiteral("CL_CODE"), QStringLiteral("CL_DESC"), QStringLiteral("CL_CODE2"),
            QStringLiteral("CP_ID") },
        QStringLiteral("COLOR_SEQ"));
    DataTable->AddField(QStringLiteral("CL_ID"), ftInteger).SetVisible(false);
    TField &code = DataTable->AddField(QStringLiteral("CL_CODE"), ftString, 7);
    code.SetRequired(true);
    code.OnValidate = [this](TField &field) { DataTableCL_CODEValidate(field); };
    DataTable->AddField(QStringLiteral("CL_DESC"), ftString, 29);
    DataTable->AddField(QStringLiteral("CL_CODE2"), ftString, 3);
    // The palette comes from the window that opened the list; opened without one, a new
    // colour is refused in words that say where a palette's colours are kept.
    TField &palette = DataTable->AddField(QStringLiteral("CP_ID"), ftInteger);
    palette.SetVisible(false);
    palette.SetRequired(true);
    palette.SetDisplayLabel(
        tr("Χρωματολόγιο (τα χρώματα ενός χρωματολογίου ορίζονται στο «Χρώμα / Μέγεθος» › «Χρωματολόγιο»)"));
    DataTable->Loaded();
    MasterGrid->SetColumns({ { QStringLiteral("CL_CODE"), tr("Κωδικός"), 70, true },
        { QStringLiteral("CL_DESC"), tr("Περιγραφή"), 200, true },
        { QStringLiteral("CL_CODE2"), tr("Συνθ.Barcode"), 80, true } });

    // The handler already set on the action is kept and runs first, so its defaults still apply
    // and CP_ID is written last.
    TFormAction &action = FormAction();
    auto inherited = action.OnDefaultValues;
    action.OnDefaultValues = [this, inherited](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        dataSet.FieldByName(QStringLiteral("CP_ID")).SetValue(m_palette);
    };
}

TColorForm::~TColorForm() = default;

void TColorForm::SetPalette(const QVariant &cpId)
{
    // The same palette on an open list needs no work. A closed list still takes the parameter
    // below but is not opened here.
    if (cpId == m_palette && DataTable->Active())
        return;
    m_palette = cpId;
    DataTable->ParamByName(QStringLiteral("CPID")).SetValue(cpId);
    if (DataTable->Active()) {
        // The new parameter value takes effect when the query runs again, hence the close and
        // open.
        DataTable->Close();
        DataTable->Open();
    }
}

void TColorForm::DataTableCL_CODEValidate(TField &field)
{
    // Validating a code overwrites CL_CODE2, even a value typed there by hand before.
    TField &part = field.DataSet()->FieldByName(QStringLiteral("CL_CODE2"));
    part.SetAsString(ColourBarcodePart(field.AsString()));
}
