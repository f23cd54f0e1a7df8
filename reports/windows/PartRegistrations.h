#pragma once

class TFormRegistry;

// The report windows of each area, registered by class name.
void RegisterItemReports(TFormRegistry &registry);
void RegisterStockReports(TFormRegistry &registry);
void RegisterPartyReports(TFormRegistry &registry);
void RegisterJournalReports(TFormRegistry &registry);
void RegisterSalesReports(TFormRegistry &registry);
void RegisterSalesTimeReports(TFormRegistry &registry);
