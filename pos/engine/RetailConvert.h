#pragma once

#include "RetailRecords.h"

#include "core/data/sqlmarkers.h"
#include "core/ean/ean.h"

#include <QDateTime>
#include <QString>

// Helpers of the sales engine for keys, numbers, texts, barcodes and rounding. The
// operator's typing is kept as virtual-key codes, one QChar per code.

// Half away from zero to digits decimals through a 15-digit decimal text, so
// 2.675 gives 2.68 and 1.005 gives 1.01.
double RoundToDigits(int digits, double x);
// Without leading and trailing blanks (only the blank character).
QString TrimBlanks(const QString &text);
// The trimmed text between delimiter1 and delimiter2 from the 1-based position;
// on success the position moves past delimiter2.
bool ExtractBetween(int &position, const QString &source, QString &result, const QString &delimiter1,
                    const QString &delimiter2);
// Fills a message record; the lines are cut to 20 characters.
void SetMessage(const QString &text, const QString &line1, const QString &line2, quint8 kind, T_RMessage &message);
QString KeyCodesToText(const QString &keyCodes);
QString TextToKeyCodes(const QString &text);
// A number with a decimal point or comma; the Keys forms take typed key codes.
bool ParseNumber(const QString &text, double &value);
bool ParseInteger(const QString &text, qint32 &value);
bool ParseKeysNumber(const QString &keyCodes, double &value);
bool ParseKeysInteger(const QString &keyCodes, qint32 &value);
bool IsDigits(const QString &text);
// The GS1 modulo-10 check character of a barcode body.
inline QChar CheckDigit(const QString &digits)
{
    return EanCheckDigit(digits);
}
inline bool CheckDigitOk(const QString &code)
{
    return IsEanCheckDigitValid(code);
}
// Numeric codes of 6, 7, 8, 11, 12, 13 or 14 digits must carry their check digit.
inline bool IsValidBarcode(const QString &code)
{
    return IsValidEanCode(code);
}
// n > 0: blanks in front up to n characters; n < 0: blanks behind up to -n.
QString PadString(int width, const QString &text);
// n > 0: zeros in front up to n digits; n < 0: blanks in front up to -n characters.
QString PadInteger(int width, qint64 number);
// x with that many decimals and a decimal comma, right-aligned in width.
QString FormatNumber(int width, int decimals, double x);
QString CommaToPoint(const QString &text);
// A card number with all but its first six and last four digits replaced by '*'.
QString MaskCardNumber(const QString &number);
