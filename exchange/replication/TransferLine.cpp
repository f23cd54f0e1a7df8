/*
 * Turns the raw bytes of a transfer file into text, and gives the formula evaluator a callback
 * through which field formulas read one decoded line.
 */
#include "TransferLine.h"

#include <core/text/codepages.h>

QString DecodeTransferText(const QByteArray &bytes, int codePageId)
{
    switch (codePageId) {
    case 1:
        return ConvertCodePage(bytes, CodePageDosGreek);
    case 2:
    case 3:
        return ConvertCodePage(bytes, CodePageDosGreek2Alt);
    default:
        return ConvertCodePage(bytes, CodePageWindowsGreek);
    }
}

FormulaReferenceCallback TransferLineReference(const QString &line)
{
    // The line is captured by value, so the callback outlives the caller's string.
    return [line](int number, int, const QString &, FormulaValue &value, int &, int &) {
        value = FormulaValue::fromText(number == 0 ? line : QString());
    };
}
