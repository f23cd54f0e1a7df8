#pragma once

#include <QString>

// The automatic in-store EAN-13 barcodes: the body "000000000000" with the prefix
// AUTOBARCODE_EANPRM_PREFIX laid from the left and the running number
// AUTOBARCODE_EANPRM_LASTNO + 1 from the right, then the check digit; numbers whose
// code a price row already holds are skipped, and the last number used is stored
// (committed at once) before the code is returned.
//
// Throws DataSetError when the prefix or the number no longer fits the 12 positions.
QString NewAutoEanBarcode();

// The same routine under the name the mass barcode tools know it by.
inline QString NextAutoEanBarcode()
{
    return NewAutoEanBarcode();
}

// The code for a prefix and a running number: the 12 positions and the check digit;
// empty when they do not fit.
QString AutoEanCode(const QString &prefix, qint64 number);
