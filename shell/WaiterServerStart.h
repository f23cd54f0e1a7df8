#pragma once

// Registers the waiter-terminal server as the station service the main window
// starts on the computer named in WIRELESS_WAITER_SERVER: the program's printing,
// error box and notice window go to it, and while it runs the table window reads
// its open tables (RunningWaiterModule()).
void RegisterWaiterServer();
