#pragma once

#include <QString>
#include <QStringList>

// The switches of the program's command line. Every argument is compared
// upper-cased, all are examined in order and a later one overrides an earlier one.
struct TCommandLine
{
    // "-ENU": the English texts.
    bool English = false;
    // "/DEBUG" (whole argument): debug mode, trace and provider logs.
    bool Debug = false;
    // "/PROVIDER" (prefix): the provider and card-terminal logs.
    bool ProviderLog = false;
    // "/NOLOGO" (prefix): no splash window.
    bool NoLogo = false;
    // "/DBASE:" (prefix): the rest of the argument with every blank removed,
    // in the case it was typed; empty without the switch.
    QString DbaseArgument;
    // "/POS" and "/LIVEDEBUG" (whole arguments) in the order given, upper-cased.
    QStringList StartActions;
};

// Reads the arguments (without the program name).
TCommandLine ParseCommandLine(const QStringList &arguments);

// The provider-log switch of the e-invoicing provider and card-terminal logs.
bool ProviderLogSwitch();
void SetProviderLogSwitch(bool on);
