#include "PosSetupRegistration.h"

#include "PosCodeTables.h"
#include "PosPaymodeForm.h"
#include "PosSetTouchKeyForm.h"
#include "PosSetVKeyForm.h"
#include "PosTableForms.h"
#include "PosTransactionForm.h"
#include "RetailParamForms.h"

#include <framework/recordforms/ProjClss.h>

void RegisterPosSetupForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TPOSDocumentTypeForm"), [] { return new TPOSDocumentTypeForm; });
    registry.Register(QStringLiteral("TPosTable1Form"), [] { return new TPosTable1Form; });
    registry.Register(QStringLiteral("TPosTable2Form"), [] { return new TPosTable2Form; });
    registry.Register(QStringLiteral("TPosCashTrnForm"), [] { return new TPosCashTrnForm; });
    registry.Register(QStringLiteral("TPOSPaymodeForm"), [] { return new TPOSPaymodeForm; });
    registry.Register(QStringLiteral("TBarCodeForm"), [] { return new TBarCodeForm; });
    registry.Register(QStringLiteral("TRetailPrmForm"), [] { return new TRetailPrmForm; });
    registry.Register(QStringLiteral("TCashRegisterPrmForm"), [] { return new TCashRegisterPrmForm; });
    registry.Register(QStringLiteral("TPosSetVKeyForm"), [] { return new TPosSetVKeyForm; });
    registry.Register(QStringLiteral("TPosSetTouchKeyForm"), [] { return new TPosSetTouchKeyForm; });
}
