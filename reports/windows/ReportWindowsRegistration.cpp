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
    RegisterRankingReports(registry);
    RegisterVatReports(registry);
    RegisterCollectionReports(registry);
    RegisterPurchaseReports(registry);
    RegisterCostReports(registry);
    RegisterBranchReports(registry);
    RegisterLoyaltyReports(registry);
    RegisterUserReportDesigner(registry);
}
