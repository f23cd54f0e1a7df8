#pragma once

class TFormRegistry;

// Registers the windows of this folder by class name (TReportListForm,
// TMailPararmFrm) and fills the record windows' report button with the report list.
void RegisterOutputForms(TFormRegistry &registry);
