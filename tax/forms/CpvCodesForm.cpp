/*
 * Edits the CPVCODES table in a grid and looks up a code's description online as the code is
 * typed. The constructor sets up the dataset's SQL, its two required fields and the grid columns.
 * It then hangs the look-up on the set-text event of CPV_CODE, which writes both fields of the
 * current record. The request goes through the replaceable Fetch member, which by default reads
 * the cloud settings anew for every code.
 */
#include "CpvCodesForm.h"

#include <tax/mydata/CpvService.h>

#include <framework/params/GeneralParams.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

namespace {

// CLOUD_USER and CLOUD_KEY with empty defaults, CLOUD_URL as the general parameters keep it.
TCpvServiceAccess CpvServiceAccess()
{
    TCpvServiceAccess access;
    access.CloudUrl = GetAppInfoValue(QStringLiteral("CLOUD_URL"), DefaultCloudUrl());
    access.User = GetAppInfoValue(QStringLiteral("CLOUD_USER"), QString());
    // A stored key that cannot be unscrambled counts as no key: the request still goes out, with
    // an empty one, and the exception does not reach the grid's editor.
    try {
        access.Key = PasswordFromScrambledText(GetAppInfoValue(QStringLiteral("CLOUD_KEY"), QString()));
    } catch (const EConvertError &) {
        access.Key.clear();
    }
    return access;
}

} // namespace

TCPVCodesForm::TCPVCodesForm(QWidget *parent)
    : T_AuxForm(parent)
    , Fetch([](const QString &code, QString &failure) {
        return FetchCpvDescription(code, CpvServiceAccess(), &failure);
    })
{
    setObjectName(QStringLiteral("CPVCodesForm"));
    setWindowTitle(tr("Κωδικοί CPV"));
    DataTable->SetSelectSQL(QStringLiteral("SELECT * FROM CPVCODES"));
    DataTable->SetInsertSQL(QStringLiteral("insert into CPVCODES (CPV_CODE, CPV_DESC) values (:CPV_CODE, :CPV_DESC)"));
    // The code itself can be edited, so the row is found by OLD_CPV_CODE, the value before the
    // edit; the new code would match no stored row.
    DataTable->SetModifySQL(QStringLiteral(
        "update CPVCODES set CPV_CODE = :CPV_CODE, CPV_DESC = :CPV_DESC where CPV_CODE = :OLD_CPV_CODE"));
    DataTable->SetDeleteSQL(QStringLiteral("delete from CPVCODES where CPV_CODE = :OLD_CPV_CODE"));
    DataTable->SetRefreshSQL(QStringLiteral("Select CPV_CODE, CPV_DESC from CPVCODES where CPV_CODE = :CPV_CODE"));
    TField &code = DataTable->AddField(QStringLiteral("CPV_CODE"), ftString, 15);
    code.SetDisplayLabel(tr("Κωδικός"));
    code.SetRequired(true);
    code.OnSetText = [this](TField &field, const QString &text) { DataTableCPV_CODESetText(field, text); };
    TField &desc = DataTable->AddField(QStringLiteral("CPV_DESC"), ftString, 500);
    desc.SetDisplayLabel(tr("Περιγραφή"));
    desc.SetRequired(true);
    desc.SetDisplayWidth(100);
    DataTable->Loaded();
    MasterGrid->SetColumns({{QStringLiteral("CPV_CODE"), tr("Κωδικός"), 110, true},
                            {QStringLiteral("CPV_DESC"), tr("Περιγραφή"), 520, true}});
    resize(720, 460);
}

TCPVCodesForm::~TCPVCodesForm() = default;

void TCPVCodesForm::DataTableCPV_CODESetText(TField &field, const QString &text)
{
    field.SetAsString(text);
    QString failure;
    QString description;
    {
        // The inner block ends the hourglass before a message can be shown.
        TCursorGuard hourglass;
        description = Fetch(text, failure);
    }
    // Written whatever the outcome, so the description of a former code does not stay beside the
    // new one.
    field.DataSet()->FieldByName(QStringLiteral("CPV_DESC")).SetAsString(description);
    // Only a failure that names the CLOUD_URL setting is reported; after any other the empty
    // description is the only sign.
    if (failure.contains(QLatin1String("CLOUD_URL")))
        ShowMessageKind(failure, QString(), MessageIcon::Warning);
}
