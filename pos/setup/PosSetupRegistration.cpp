/*
 * Fills a form registry with pairs of a class name and a factory, so that a window can be created
 * from a string without its header. RegisterPosSetupForms enters its own names and then passes the
 * same registry to RegisterPromotionForms, so one call covers both groups. Registering builds no
 * window: each factory creates a new form when it is run, and passes it no parent.
 */
#include "PosSetupRegistration.h"

#include "BonusForm.h"
#include "FnbParamForms.h"
#include "GiftForms.h"
#include "LoyaltyForms.h"
#include "PosCodeTables.h"
#include "PosPaymodeForm.h"
#include "PosSetTouchKeyForm.h"
#include "PosSetVKeyForm.h"
#include "PosTableForms.h"
#include "PosTransactionForm.h"
#include "PrepareForms.h"
#include "PresentForm.h"
#include "RetailParamForms.h"
#include "WaiterSetupForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterPosSetupForms(TFormRegistry &registry)
{
    // The string is the key a form is asked for by, and the compiler doesn't tie it to the class
    // name. Renaming a class therefore must not change its string unless those who ask for it
    // change too. Spellings are mixed, "TPOS" here and "TPos" in the next entry, so keep each as
    // it stands.
    registry.Register(QStringLiteral("TPOSDocumentTypeForm"), [] { return new TPOSDocumentTypeForm; });
    registry.Register(QStringLiteral("TPosTable1Form"), [] { return new TPosTable1Form; });
    registry.Register(QStringLiteral("TPosTable2Form"), [] { return new TPosTable2Form; });
    registry.Register(QStringLiteral("TPosCashTrnForm"), [] { return new TPosCashTrnForm; });
    registry.Register(QStringLiteral("TPOSPaymodeForm"), [] { return new TPOSPaymodeForm; });
    registry.Register(QStringLiteral("TBarCodeForm"), [] { return new TBarCodeForm; });
    registry.Register(QStringLiteral("TRetailPrmForm"), [] { return new TRetailPrmForm; });
    registry.Register(QStringLiteral("TCashRegisterPrmForm"), [] { return new TCashRegisterPrmForm; });
    // The factory hands over no data source, so the editor arrives unbound and the caller has to
    // set it before showing the window.
    registry.Register(QStringLiteral("TPosSetVKeyForm"), [] { return new TPosSetVKeyForm; });
    registry.Register(QStringLiteral("TPosSetTouchKeyForm"), [] { return new TPosSetTouchKeyForm; });
    // Since the second group is entered from here, a separate call to RegisterPromotionForms on
    // the same registry would enter its names twice.
    RegisterPromotionForms(registry);
}

void RegisterPromotionForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TLoyalPrmForm"), [] { return new TLoyalPrmForm; });
    registry.Register(QStringLiteral("TLoyAutoForm"), [] { return new TLoyAutoForm; });
    registry.Register(QStringLiteral("TBonusForm"), [] { return new TBonusForm; });
    registry.Register(QStringLiteral("TPresentForm"), [] { return new TPresentForm; });
    registry.Register(QStringLiteral("TGiftGroupForm"), [] { return new TGiftGroupForm; });
    registry.Register(QStringLiteral("TGiftForm"), [] { return new TGiftForm; });
    registry.Register(QStringLiteral("TWaiterSetupForm"), [] { return new TWaiterSetupForm; });
    registry.Register(QStringLiteral("TFnbPrmForm"), [] { return new TFnbPrmForm; });
    registry.Register(QStringLiteral("TPocketPCPrmForm"), [] { return new TPocketPCPrmForm; });
    registry.Register(QStringLiteral("TFnbUserMatchForm"), [] { return new TFnbUserMatchForm; });
    registry.Register(QStringLiteral("TPrepareDepartmentForm"), [] { return new TPrepareDepartmentForm; });
    registry.Register(QStringLiteral("TPrepareGroupForm"), [] { return new TPrepareGroupForm; });
    registry.Register(QStringLiteral("TWaiterAddOnsForm"), [] { return new TWaiterAddOnsForm; });
}
