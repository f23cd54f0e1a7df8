#pragma once

#include <functional>

// What the maintenance windows need from the main window, filled by it at start-up.
struct TMaintHooks
{
    // The main window's schema upgrade check, run after a restore (an older backup
    // may need the upgrade); false ends the program. Until the main window fills
    // it, no check runs after a restore.
    std::function<bool()> CheckDatabaseVersion;
    // Whether the main window has any MDI child window open. Until the main
    // window fills it, the main window's MDI area is looked up directly.
    std::function<bool()> HasOpenChildWindows;
};

TMaintHooks &MaintHooks();

// Whether any MDI child window of the main window is open.
bool AnyChildWindowOpen();
