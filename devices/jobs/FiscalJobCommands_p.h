#pragma once

#include "FiscalJobRunner.h"

#include <QString>

#include <optional>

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
inline QString WithLocaleDecimal(const QString &text, QChar from, QChar localePoint)
{
    QString result = text;
    const qsizetype at = result.indexOf(from);
    if (at >= 0)
        result[at] = localePoint;
    return result;
}

// A decimal number as the locale reads it after the first `point` became the
// locale's decimal point, and after every character of `alsoPoints` did too:
// group separators are refused. Nothing when the text is not such a number.
std::optional<double> ReadJobNumber(
    QStringView text, QChar point, QChar localePoint, QStringView alsoPoints = {});

// A whole trimmed text of a decimal integer; nothing for any other text.
inline std::optional<qint32> RequiredInt(QStringView text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}
