/*
 * Connects the cash-register windows and their device holder to the program by registering factory
 * lambdas under a class name or a holder kind. Registration builds no window or holder; each
 * lambda makes a new object when it is called.
 */
#include "CashRegistersRegistration.h"

#include "CashDeskForms.h"
#include "CashReceiptForms.h"
#include "CashRegisterDM.h"
#include "CashRegisterForm.h"
#include "SalesMonitorForms.h"
#include "ZTotalForms.h"
#include "TraceForms.h"

#include <devices/holders/T_TerminalsDM.h>

#include <framework/recordforms/ProjClss.h>

#include <memory>

void RegisterCashRegistersForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TTraceForm"), [] { return new TTraceForm; });
    registry.Register(QStringLiteral("TCaTraceForm"), [] { return new TCaTraceForm; });
    registry.Register(QStringLiteral("TCashRegisterForm"), [] { return new TCashRegisterForm; });
    registry.Register(QStringLiteral("TCashierForm"), [] { return new TCashierForm; });
    registry.Register(QStringLiteral("TCashDeskForm"), [] { return new TCashDeskForm; });
    registry.Register(QStringLiteral("TSalesForm"), [] { return new TSalesForm; });
    registry.Register(QStringLiteral("TCashierSalesForm"), [] { return new TCashierSalesForm; });
    registry.Register(QStringLiteral("TZTotalForm"), [] { return new TZTotalForm; });
    registry.Register(QStringLiteral("TFiscalHeaderForm"), [] { return new TFiscalHeaderForm; });
    registry.Register(QStringLiteral("TCashReceiptForm"), [] { return new TCashReceiptForm; });
}

void InstallCashRegistersHooks()
{
    // TCashRegisterForm obtains the holder of a newly saved register through this same factory
    // entry, so it has to be installed before such a row is saved. The caller receives ownership
    // through the unique_ptr.
    DeviceHolderFactory().Register(HolderKind::CashRegister, [] { return std::make_unique<TCashRegisterDM>(); });
}

bool RunTraceLogPurge()
{
    TAutoRepairForm notice;
    notice.PurgeTraceLog();
    return true;
}
