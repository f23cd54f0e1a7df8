/*
 * Passes one form registry in turn to the six functions that register the separate report groups.
 */
#include "ReportWindowsRegistration.h"

#include "PartRegistrations.h"

void RegisterReportWindows(TFormRegistry &registry)
{
    RegisterItemReports(registry);
    RegisterStockReports(registry);
    RegisterPartyReports(registry);
    RegisterJournalReports(registry);
    RegisterSalesReports(registry);
    RegisterSalesTimeReports(registry);
}
