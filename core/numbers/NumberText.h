#pragma once

#include <QChar>
#include <QString>

// Reading and writing numbers typed with either decimal mark, and the one-letter
// flag codes stored in the database. "The decimal separator" is the one of the
// program's number format (",").

// Not empty and digits only; when allowSeparator, one decimal separator may
// stand anywhere.
bool IsNumericText(const QString &text, bool allowSeparator);
bool IsNumericTextWithSeparator(const QString &text, bool allowSeparator, QChar separator);

// With allowSign: an optional leading "+" or "-", digits and at most one of ",",
// "." or the decimal separator (the separator permission is then not read).
// Without it exactly IsNumericText.
bool IsSignedNumericText(const QString &text, bool allowSeparator, bool allowSign);

// "." and "," both read as the decimal mark, a leading sign allowed; 0 for any
// text that is not such a number. Never throws.
double TextToFloat(const QString &text);

// The value of a digits-only text, 0 for any other text; throws EConvertError
// when the digits exceed the 32-bit range.
qint32 TextToInt(const QString &text);

// The shortest general text of the value (15 significant digits) with its
// decimal mark written as separator: 12.5 with '.' gives "12.5", 10 gives "10".
QString FloatToStrWithSeparator(double value, QChar separator);

// Every "." and "," made the decimal separator when that is one of the two.
QString NormalizeDecimalSeparator(const QString &text);

// The flag character of a style: byte 0/1, "0"/"1", "F"/"T" or "N"/"Y" (either
// character of a pair selects it); byte 0 for any other style.
QChar FlagChar(bool flag, QChar style);

// True when the first character is byte 1, "1", "T" or "Y".
bool FlagValue(const QString &text);
