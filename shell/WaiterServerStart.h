#pragma once

#include <connectors/waiter/WaiterServerDM.h>

class TCurrUserForm;

// Registers the waiter-terminal server as the station service the main window
// starts on the computer named in WIRELESS_WAITER_SERVER: the program's printing,
// error box and notice window go to it (ProgramWaiterServerHooks), and while it
// runs the table window reads its open tables (RunningWaiterModule()).
void RegisterWaiterServer();

// The program's hooks of the server: its database, station, printing and operator;
// the error box of a port in use; the notices, and the reasons orders could not be
// posted, in the notice window (never a box: the server runs unattended).
TWaiterServerHooks ProgramWaiterServerHooks(TCurrUserForm *notices);
