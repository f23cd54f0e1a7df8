/*
 * Reads the currency decimals from the C library's current locale and the separators from Qt's
 * system locale, falling back to 2, "/" and ".".
 */
#include "RegionalSettings.h"

#include <QLocale>

#include <climits>
#include <clocale>

int RegionalCurrencyDecimals()
{
    const std::lconv *conventions = std::localeconv();
    // CHAR_MAX is the C library's mark for a value the locale leaves unspecified.
    if (!conventions || conventions->frac_digits == CHAR_MAX || conventions->frac_digits < 0)
        return 2;
    return conventions->frac_digits;
}

QChar RegionalDateSeparator()
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'')
            return c;
    }
    return u'/';
}

QChar RegionalDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? u'.' : point.at(0);
}
