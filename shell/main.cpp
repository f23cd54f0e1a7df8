// The program's entry: everything happens in the program block of the main window,
// which composes the program first (ProgramComposition.h).
#include "ProgramComposition.h"

#include <shell/mainwindow/ProgramStart.h>

int main(int argc, char **argv)
{
    return RunProgram(argc, argv, QStringLiteral(HESTOVA_VERSION), ComposeProgram);
}
