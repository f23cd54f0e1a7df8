#pragma once

#include "FiscalJobRunner.h"

#include <QLocale>

// The pieces of the interpreter its command files share.

// One directive being executed: its content and the position of the next field.
struct TFiscalJobRunner::Call
{
    const QString &directive;
    qsizetype pos;
};

// One row of the keyword table.
struct TFiscalJobRunner::Command
{
    QStringView keyword;
    bool prefix; // the command only starts with the keyword
    bool checksOpenReceipt; // refused while a receipt is open (the operator decides)
    bool exceptionsAreSyntaxErrors; // a failure that throws ends the job as a syntax error
    Handler handler;
};

// The text with its first `from` replaced by the locale's decimal point: a
// job's numbers use one decimal point whatever the locale.
inline QString WithLocaleDecimal(const QString &text, QChar from)
{
    QString result = text;
    const qsizetype at = result.indexOf(from);
    if (at >= 0)
        result[at] = QLocale().decimalPoint().at(0);
    return result;
}
