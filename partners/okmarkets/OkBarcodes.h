#pragma once

#include <QString>

// Barcode normalisation of the OK Markets files. The tables are the chain's: the
// barcodes stored by earlier imports and the matching of the purchases file rest
// on them exactly as they stand.

// The code without its leading zeros (counted among its first 13 characters),
// except that two zeros and eight zeros each keep one ("00" + 11 digits gives
// "0" + 11 digits; 8 zeros + 5 digits gives "0" + 5 digits); 13 zeros give "".
QString StripBarcodeZeros(const QString &code);

// A 14-character barcode beginning "0" and then another digit than "0", or
// beginning "1", loses its first character; then StripBarcodeZeros.
QString StripBarcodeZeros14(const QString &code);

// True for the barcode lengths the chain uses: 6, 8, 12 or 13 characters.
bool IsOkBarcodeLength(const QString &code);

// Step 3 of the item line rules and the last step of the purchases barcode: when
// itemCode occurs in barcode at a character position above 7 (counted from 1).
bool ItemCodeInsideBarcode(const QString &itemCode, const QString &barcode);

// The barcode of a purchases-file line: StripBarcodeZeros14 of the file's barcode
// when that has a chain length, else the file's barcode; the item code when it
// occurs in the file's barcode past position 7.
QString PurchaseLineBarcode(const QString &barcode, const QString &itemCode);
