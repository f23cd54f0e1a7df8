/*
 * Ties the class name of each mass item window to a function that creates it. Registering builds
 * no window: a new one is made whenever the registry calls the function. The names are plain
 * strings that the compiler does not compare with the classes, so renaming a class means changing
 * its string by hand.
 */
#include "MassFormsRegistration.h"

#include "ChangeItemForm.h"
#include "ChangePriceForm.h"
#include "PriceForm.h"
#include "PricesListForm.h"
#include "LeafletForm.h"
#include "ReUpdateItemPriceForm.h"
#include "ReUpdateVatForm.h"
#include "VatChangeForm.h"

#include <framework/recordforms/ProjClss.h>

void RegisterMassItemForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TChangePriceForm"), [] { return new TChangePriceForm; });
    registry.Register(QStringLiteral("TChangeItemForm"), [] { return new TChangeItemForm; });
    registry.Register(QStringLiteral("TPriceForm"), [] { return new TPriceForm; });
    registry.Register(QStringLiteral("TPricesListForm"), [] { return new TPricesListForm; });
    registry.Register(QStringLiteral("TProspectusForm"), [] { return new TProspectusForm; });
    registry.Register(QStringLiteral("TVATChange"), [] { return new TVATChange; });
    registry.Register(QStringLiteral("TReUpdateVatForm"), [] { return new TReUpdateVatForm; });
    registry.Register(QStringLiteral("TReUpdateItemPriceForm"), [] { return new TReUpdateItemPriceForm; });
}
