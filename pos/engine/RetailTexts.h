#pragma once

#include <QCoreApplication>
#include <QString>

// The sales engine's own texts: every file of the engine translates in the
// context of T_Retail.
namespace RetailTexts {
inline QString tr(const char *text)
{
    return QCoreApplication::translate("T_Retail", text);
}
} // namespace RetailTexts
