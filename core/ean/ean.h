#pragma once

#include <QChar>
#include <QString>

// EAN/UPC check digits (GS1 modulo 10) and the origin of a barcode. Codes are
// texts; a code is numeric when it is not empty and holds digits only.

// The check digit of digits (the code without its check digit): weights 3 and 1
// alternately from the rightmost digit, which weighs 3. The characters are not
// tested for being digits.
QChar EanCheckDigit(const QString &digits);

// True when the last character equals the check digit of the ones before it.
bool IsEanCheckDigitValid(const QString &code);

// The check-digit test of a barcode: true for a code that is not numeric and for
// lengths other than 6 to 8, 11 to 13 and 14; a 14-digit code is tested without
// its first (indicator) digit.
bool IsValidEanCode(const QString &code);

// The code padded on the right with "0" to 13 digits (ean13) or 8 digits, with
// its last digit replaced by the check digit; empty when the code is longer than
// that or not numeric.
QString CompleteEanCode(const QString &code, bool ean13);

// The outcome of CheckBarcode: error codes 1 not numeric, 2 wrong length, 3 no
// check digit, 4 and 5 wrong check digit (13/8 and 14 digits); 0 accepted.
struct BarcodeCheckResult
{
    bool accepted = true;
    int errorCode = 0;
    QString message;
    QString suggestedCode;
};

// Explains what is wrong with a typed barcode and suggests the corrected code.
BarcodeCheckResult CheckBarcode(const QString &code);

// The Greek name of the GS1 country or number system a barcode comes from;
// empty when the code has an unusual length, a wrong check digit (except for 12
// digits) or a prefix without a rule.
QString GetBarcodeOrigin(const QString &code);
