#pragma once

#include <QChar>

// The workstation's regional settings (the user's locale), as opposed to the
// program's fixed number format.

// Decimals of the local currency; 2 when the locale does not say.
int RegionalCurrencyDecimals();
// The separator of the short date format.
QChar RegionalDateSeparator();
QChar RegionalDecimalSeparator();
