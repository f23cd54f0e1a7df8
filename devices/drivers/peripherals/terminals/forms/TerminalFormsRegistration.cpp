/*
 * Binds two window class names to factories; each factory call returns a new window created
 * without a parent.
 */
#include "TerminalFormsRegistration.h"
#include "CashRegisterUpdate.h"

#include <framework/recordforms/ProjClss.h>

void RegisterTerminalForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCashRegisterUpdate"), [] { return new TCashRegisterUpdate; });
    registry.Register(QStringLiteral("TCashRegisterSalesUpdate"), [] { return new TCashRegisterSalesUpdate; });
}
