#pragma once

#include <QStringView>

// The built-in functions of the formula language, coded by their place in the
// table. The order decides recognition: the first name the text begins with
// wins, so SQRT stands before SQR and LENGTH before LEN.
namespace FormulaFunctionTable {

enum Code : int {
    FnIf, FnAbs, FnSqrt, FnSqr, FnSin, FnCos, FnArcTan, FnLn, FnLog, FnExp,
    FnFact, FnMin, FnMax, FnAvg, FnSum, FnCount, FnDate, FnTime, FnCopy, FnMid,
    FnLeft, FnRight, FnLine, FnRecord, FnConcat, FnDelete, FnInsert, FnIncl, FnFind, FnMatch,
    FnStr, FnVal, FnLength, FnLen, FnSpell, FnFDate, FnLDate, FnBreak, FnRound, FnTrunc,
    FnDtStr, FnChar, FnPos, FnAscii, FnDPeriod, FnSStrip, FnTrim, FnYesNo, FnUpCase, FnUpper,
    FnDDate0, FnDDate1, FnWeekDay, FnPage, FnLPage, FnEscape, FnExact, FnIsNumber, FnIsText, FnIsBlank,
    FnTrue, FnFalse, FnMod, FnLoop, FnBlanks, FnToHex,
    CodeCount
};

// The code of the first name that text begins with, compared case-insensitively,
// and the name's length in nameLength; -1 when none matches.
int Recognise(QStringView text, qsizetype &nameLength);

} // namespace FormulaFunctionTable
