#pragma once

#include <QString>

// The waiting text of the peripheral dialogs at a step (0 to 3) of its 300 ms
// animation: "Παρακαλώ περιμένετε" followed by "", " .", " . . " or " . . .".
QString WaitingText(int step);
