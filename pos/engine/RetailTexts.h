#pragma once

#include "RetailCodes.h"

#include <QCoreApplication>
#include <QString>

// The sales engine's own texts: every file of the engine translates in the
// context of T_Retail.
namespace RetailTexts {
inline QString tr(const char *text)
{
    return QCoreApplication::translate("T_Retail", text);
}

// What the till is doing in the state, as the cashier sees it: why a command
// does not run now.
QString StateInWords(RetailState state);
} // namespace RetailTexts
