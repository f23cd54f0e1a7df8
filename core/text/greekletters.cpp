/*
 * Works on single letters, through their place in All and through Unicode decomposition.
 */
#include "greekletters.h"

#include <QString>

namespace GreekLetters {

qsizetype IndexOf(QChar c)
{
    const auto at = All.find(c.unicode());
    return at == std::u16string_view::npos ? -1 : qsizetype(at);
}

QChar PlainCapital(QChar letter)
{
    const QString decomposed = QString(letter).normalized(QString::NormalizationForm_D);
    // Decomposition puts the base letter first and its marks after it: ΐ starts with ι, which
    // gives Ι.
    return decomposed.at(0).toUpper();
}

QChar AccentedCapital(QChar letter)
{
    // Unicode has no single capital with both marks, so toUpper would leave these two small.
    if (letter == u'ΐ')
        return u'Ϊ';
    if (letter == u'ΰ')
        return u'Ϋ';
    return letter.toUpper();
}

QChar WithoutAccent(QChar letter)
{
    // Places 0 to 48 are the 24 capitals and 25 small letters without marks; -1 for other
    // characters passes here too.
    if (IndexOf(letter) < 49)
        return letter;
    const QChar capital = PlainCapital(letter);
    return letter.isUpper() ? capital : capital.toLower();
}

} // namespace GreekLetters
