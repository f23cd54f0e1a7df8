#pragma once

class TFormRegistry;

// The printer windows of the reports: "T_PrinterForm".
void RegisterReportsForms(TFormRegistry &registry);

// Fills PrinterChoiceDialog() with the choice dialogs of text and graphic printers.
void InstallPrinterChoiceDialogs();
