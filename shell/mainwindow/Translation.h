#pragma once

#include <QStringList>

// "-ENU" among the arguments (compared upper-cased, whole argument).
bool EnglishRequested(const QStringList &arguments);

// Installs the English translation of the program's texts (compiled into the
// program); true when it loaded. Must run before any window exists.
bool LoadEnglishTranslation();
// Removes it again (tests).
void UnloadEnglishTranslation();

// Installs the Greek translation of Qt's own texts (dialog buttons, file and
// colour dialogs, context menus): the system's qtbase_el.qm when the installed
// Qt translations have one, else the one compiled into the program; true when
// one loaded, false (and nothing installed) when there is none.
bool LoadQtGreekTranslation();
// Removes it again (tests).
void UnloadQtGreekTranslation();

// The program's language before any window exists: English texts, dates, day and
// month names for "-ENU"; Greek ones, Qt's own texts included, otherwise.
void ApplyProgramLanguage(bool english);
