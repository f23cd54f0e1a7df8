/*
 * Fills the form registry with a factory for each store-desk window, under the name of its class.
 */
#include "StoreDeskRegistration.h"

#include "AdvertiserForm.h"
#include "DrawerForms.h"
#include "GiftVoucherForm.h"
#include "StoreCollectionForms.h"

#include <framework/recordforms/ProjClss.h>

void RegisterStoreDeskForms(TFormRegistry &registry)
{
    // The window is created when the factory runs, not at registration, and is handed over as a
    // raw pointer. The lambdas capture nothing, so they stay valid after this function returns.
    registry.Register(QStringLiteral("TGiftVoucherForm"), [] { return new TGiftVoucherForm; });
    registry.Register(QStringLiteral("TShifrsForm"), [] { return new TShifrsForm; });
    registry.Register(QStringLiteral("TReceiptForm1"), [] { return new TReceiptForm1; });
    registry.Register(QStringLiteral("TPayModeShiftForm"), [] { return new TPayModeShiftForm; });
    registry.Register(QStringLiteral("TShistsParamForm"), [] { return new TShistsParamForm; });
    registry.Register(QStringLiteral("TCashReceiptForm1"), [] { return new TCashReceiptForm1; });
    registry.Register(QStringLiteral("TCashReceiptForm2"), [] { return new TCashReceiptForm2; });
    registry.Register(QStringLiteral("TAdvertiserDualParamForm"), [] { return new TAdvertiserDualParamForm; });
}
