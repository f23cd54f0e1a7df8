#pragma once

#include <QString>

#include <functional>

class TParentForm;

// The program block: installs the handling of the termination signals (when
// main has not: InstallTerminationSignals) and reads "-ENU" before any window exists, runs compose (the
// program's composition root: windows registered, hooks filled), creates the main
// window, the global settings form and the database module, and runs the message
// loop; the main window's first activation does the rest. Returns the program's
// exit code.
int RunProgram(int argc, char **argv, const QString &version, const std::function<void()> &compose);

// Raises the process's soft limit of open files to its hard limit, as a program
// that holds many connections should: a desktop session starts programs with a
// soft limit of 1,024. Returns the limit now in force.
quint64 RaiseOpenFilesLimit();

// The program's message loop with its main window. SIGTERM, SIGINT and SIGHUP,
// also one that came before the loop, end it as a service manager expects
// (TParentForm::EndOnSignal): no question is asked,
// the loop ends with 0 and the caller's teardown (the main window with the
// store server and the sales window, then the database module) runs as after
// a close. Returns the loop's exit code.
int RunProgramLoop(TParentForm &mainForm);
