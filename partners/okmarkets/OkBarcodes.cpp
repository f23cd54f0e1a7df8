/*
 * Turns barcodes as the files carry them into the forms used for matching, by table and position
 * rules alone. PurchaseLineBarcode chains the other functions, and none of them keeps state.
 */
#include "OkBarcodes.h"

QString StripBarcodeZeros(const QString &code)
{
    int zeros = 0;
    while (zeros < 13 && zeros < code.size() && code.at(zeros) == u'0')
        ++zeros;
    // The first character kept (from 1), by the number of leading zeros.
    static constexpr int FirstKept[14] = {1, 2, 2, 4, 5, 6, 7, 8, 8, 10, 11, 12, 13, 14};
    if (zeros == 0)
        return code;
    const int first = FirstKept[zeros];
    // The cut ends at character 13: three leading zeros keep characters 4 to 13.
    return code.mid(first - 1, 13 - first + 1);
}

QString StripBarcodeZeros14(const QString &code)
{
    QString text = code;
    if (text.size() == 14 && ((text.at(0) == u'0' && text.at(1) != u'0') || text.at(0) == u'1'))
        text.remove(0, 1);
    return StripBarcodeZeros(text);
}

bool IsOkBarcodeLength(const QString &code)
{
    const auto n = code.size();
    return n == 6 || n == 8 || n == 12 || n == 13;
}

bool ItemCodeInsideBarcode(const QString &itemCode, const QString &barcode)
{
    // An absent code gives -1 + 1 = 0, which fails the test.
    return !itemCode.isEmpty() && barcode.indexOf(itemCode) + 1 > 7;
}

QString PurchaseLineBarcode(const QString &barcode, const QString &itemCode)
{
    QString result = StripBarcodeZeros14(barcode);
    if (!IsOkBarcodeLength(result))
        result = barcode;
    // Looks in the unstripped barcode, because stripping would shift the positions.
    if (ItemCodeInsideBarcode(itemCode, barcode))
        result = itemCode;
    return result;
}
