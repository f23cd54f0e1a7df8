#pragma once

class TFormRegistry;

// The head-office link's windows: its settings, the daily reports, the branches'
// turnover, and the Skype and FTP parameters.
void RegisterHeadOfficeForms(TFormRegistry &registry);
