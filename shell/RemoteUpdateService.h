#pragma once

class TParentForm;

// Creates the scheduled ERP update, owned by the main window, with the status
// bar as its status text and transient notices for what a run could not do.
bool StartRemoteUpdate(TParentForm &form);
