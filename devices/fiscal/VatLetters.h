#pragma once

#include <QChar>

// VAT categories 1 to 8 written as one letter in any of five letterings: the
// digits "1"-"8", Latin capitals A-H, Latin small a-h, Greek capitals Α-Θ and
// Greek small α-θ. Category n is the n-th letter of each lettering.

// The category a letter denotes; 0 for any other character.
int VatCategoryOfLetter(QChar letter);

// The letter of category n in the lettering of the template letter; a blank
// when the template is no category letter or n is outside 1 to 8.
QChar VatLetterInLettering(int category, QChar templateLetter);

// The Greek capital lettering the drivers receive.
inline constexpr QChar GreekCapitalVatTemplate = QChar(0x0391);
