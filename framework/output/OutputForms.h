#pragma once

class TFormRegistry;

// Registers the windows of this folder by class name (TReportListForm,
// TMailPararmFrm).
void RegisterOutputForms(TFormRegistry &registry);
// Fills the record windows' report button with the report list (ReportListOpener()).
void InstallOutputHooks();
