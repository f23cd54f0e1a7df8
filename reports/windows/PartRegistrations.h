#pragma once

class TFormRegistry;

// The report windows of each area, registered by class name.
void RegisterItemReports(TFormRegistry &registry);
void RegisterStockReports(TFormRegistry &registry);
void RegisterPartyReports(TFormRegistry &registry);
void RegisterJournalReports(TFormRegistry &registry);
void RegisterSalesReports(TFormRegistry &registry);
void RegisterSalesTimeReports(TFormRegistry &registry);
void RegisterUserReportDesigner(TFormRegistry &registry);
void RegisterCollectionReports(TFormRegistry &registry);
void RegisterCostReports(TFormRegistry &registry);
void RegisterBranchReports(TFormRegistry &registry);
void RegisterRankingReports(TFormRegistry &registry);
void RegisterLoyaltyReports(TFormRegistry &registry);
void RegisterVatReports(TFormRegistry &registry);
void RegisterPurchaseReports(TFormRegistry &registry);
