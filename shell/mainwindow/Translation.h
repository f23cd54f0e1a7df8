#pragma once

#include <QStringList>

// "-ENU" among the arguments (compared upper-cased, whole argument).
bool EnglishRequested(const QStringList &arguments);

// Installs the English translation of the program's texts (compiled into the
// program); true when it loaded. Must run before any window exists.
bool LoadEnglishTranslation();
// Removes it again (tests).
void UnloadEnglishTranslation();
