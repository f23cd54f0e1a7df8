#pragma once

#include <QString>
#include <QStringView>

// Text rules of the formula language. Texts are single-byte Greek (code page
// 1253) in the printed world, so lengths count characters and "character codes"
// are the code-page bytes.

// The value in decimal with exactly decimals decimals and "." as decimal point,
// padded on the left with blanks to at least width characters; a negative value
// that shows as zero gets a blank in place of its minus sign ("-0.00" gives
// " 0.00").
QString FormatFixed(double value, int width, int decimals);

// Appends part without letting text grow past 254 characters: nothing is added
// to a text of 254 or more, and part is cut to what still fits.
void AppendLimited(QString &text, QStringView part);

// The code-page 1253 byte of a character; "?" for a character it lacks.
uchar Cp1253Byte(QChar c);
// The character of a code-page 1253 byte.
QChar Cp1253Char(uchar byte);

// Byte-wise ordinal comparison in code page 1253: negative, 0 or positive.
// Characters the code page lacks order after every byte, by their Unicode value.
int CompareCp1253(QStringView a, QStringView b);

// The upper case of UPCASE and UPPER: Latin a-z made capitals, small Greek
// letters made plain capitals (ς gives Σ, accents dropped), ϊ and ΐ give Ϊ,
// ϋ and ΰ give Ϋ; everything else, accented capitals included, stays.
QString FormulaUpperCase(QStringView text);
