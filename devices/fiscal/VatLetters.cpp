/*
 * Converts between VAT categories and letters by offset arithmetic, with one search for the
 * lettering serving both directions.
 */
#include "VatLetters.h"

#include <array>

namespace {
// The first letter of each lettering.
constexpr std::array<char16_t, 5> letteringStarts = {u'1', u'A', u'a', u'\u0391', u'\u03B1'};

int letteringOf(QChar letter)
{
    for (int i = 0; i < int(letteringStarts.size()); ++i) {
        // Each run is eight consecutive codes and no two overlap, so at most one matches: 'C'
        // minus 'A' is 2, hence category 3. A smaller code gives a negative offset.
        const int offset = letter.unicode() - letteringStarts[i];
        if (offset >= 0 && offset < 8)
            return i;
    }
    return -1;
}
} // namespace

int VatCategoryOfLetter(QChar letter)
{
    const int lettering = letteringOf(letter);
    return lettering < 0 ? 0 : letter.unicode() - letteringStarts[lettering] + 1;
}

QChar VatLetterInLettering(int category, QChar templateLetter)
{
    const int lettering = letteringOf(templateLetter);
    if (lettering < 0 || category < 1 || category > 8)
        return QChar(u' ');
    return QChar(char16_t(letteringStarts[lettering] + category - 1));
}
