#pragma once

class TFormRegistry;

// The printer windows of the reports: "T_PrinterForm".
void RegisterReportsForms(TFormRegistry &registry);
