// The program's entry: everything happens in the program block of the main window,
// which composes the program first (ProgramComposition.h).
#include "ProgramComposition.h"

#include <shell/mainwindow/ProgramStart.h>
#include <shell/mainwindow/TerminationSignals.h>

namespace {

void HandleTerminationSignalsFirst()
{
    InstallTerminationSignals();
}

} // namespace

// The termination signals are handled from the program's first instruction,
// before anything can hold a database or a port: the program's pre-initialisers
// run once its libraries are loaded, before any of them (or the program's own
// static objects) is initialised, which takes a good part of a second. While the
// dynamic loader loads them, the launcher that started the program (hestova,
// launcher.cpp) keeps the signals blocked.
[[gnu::used, gnu::section(".preinit_array")]] static void (*const HandleSignalsAtPreinit)() =
    HandleTerminationSignalsFirst;

int main(int argc, char **argv)
{
    return RunProgram(argc, argv, QStringLiteral(HESTOVA_VERSION), ComposeProgram);
}
