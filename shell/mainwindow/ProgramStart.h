#pragma once

#include <QString>

#include <functional>

// The program block: reads "-ENU" before any window exists, runs compose (the
// program's composition root: windows registered, hooks filled), creates the main
// window, the global settings form and the database module, and runs the message
// loop; the main window's first activation does the rest. Returns the program's
// exit code.
int RunProgram(int argc, char **argv, const QString &version, const std::function<void()> &compose);
