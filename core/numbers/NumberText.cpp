/*
 * Checks, reads and writes numbers as text, and translates flags to one-character codes and back.
 * The reading functions first test the characters and give 0 for text they refuse; only an integer
 * that is too large raises an exception. Writing builds the text with "." and exchanges the mark
 * at the end. Unless the caller passes a separator, it is taken from the program's number format
 * at each call.
 */
#include "NumberText.h"

#include "EConvertError.h"
#include "NumberFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {
// QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The general format of the runtime library: 15 significant digits, fixed
// notation while there are at most 15 integer digits and the value is at least
// 0.00001, otherwise "1.5E-7".
QString generalFloatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // One digit before the mark and 14 after it make 15. Rounding happens here, before the
    // exponent is read, so 999999999999999.9 becomes 1 with exponent 15 and is written "1E15".
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = scientific.indexOf(u'e');
    QString digits = scientific.left(ePos).remove(u'.');
    const int exponent = scientific.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            // 12.5 has the digits "125" and exponent 1, so two digits go before the mark. 1250 has
            // the same digits with exponent 3 and is padded with one zero instead.
            const qsizetype integerDigits = exponent + 1;
            if (digits.size() <= integerDigits)
                return text + digits + QString(integerDigits - digits.size(), u'0');
            return text + digits.left(integerDigits) + u'.' + digits.mid(integerDigits);
        }
        // 0.00125 has the digits "125" and exponent -3, so two zeros follow the mark.
        return text + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    }
    text += digits.left(1);
    if (digits.size() > 1)
        text += u'.' + digits.mid(1);
    return text + u'E' + QString::number(exponent);
}
} // namespace

bool IsNumericText(const QString &text, bool allowSeparator)
{
    return IsNumericTextWithSeparator(text, allowSeparator, ProgramNumberFormat().decimalSeparator);
}

bool IsNumericTextWithSeparator(const QString &text, bool allowSeparator, QChar separator)
{
    if (text.isEmpty())
        return false;
    // The position of the separator is not checked, so "5,", ",5" and even a lone "," pass.
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            continue;
        if (allowSeparator && c == separator && !separatorSeen) {
            separatorSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

bool IsSignedNumericText(const QString &text, bool allowSeparator, bool allowSign)
{
    if (!allowSign)
        return IsNumericText(text, allowSeparator);
    if (text.isEmpty())
        return false;
    const QChar localSeparator = ProgramNumberFormat().decimalSeparator;
    bool markSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c))
            continue;
        // A sign counts only in first place, but no digit has to follow: "+" alone passes, so a
        // caller that converts the text must still check the result.
        if ((c == u'+' || c == u'-') && i == 0)
            continue;
        if ((c == u',' || c == u'.' || c == localSeparator) && !markSeen) {
            markSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

double TextToFloat(const QString &text)
{
    const QChar separator = ProgramNumberFormat().decimalSeparator;
    QString normalized = text;
    normalized.replace(u'.', separator).replace(u',', separator);
    if (!IsSignedNumericText(normalized, true, true))
        return 0.0;
    normalized.replace(separator, u'.');
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    // Still needed after the check: a lone sign or mark passes it, and a number can be too large
    // for a double.
    return ok ? value : 0.0;
}

qint32 TextToInt(const QString &text)
{
    // Signs are not accepted, so "-5" gives 0, as does empty text.
    if (!IsNumericText(text, false))
        return 0;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Parsing in 64 bits makes the overflow visible: 2147483648 throws, and so do digits beyond 64
    // bits, through ok. No lower limit is needed because the text has no sign.
    if (!ok || value > std::numeric_limits<qint32>::max())
        throw EConvertError(QCoreApplication::translate("EConvertError", "Μη έγκυρος ακέραιος αριθμός: %1").arg(text));
    return static_cast<qint32>(value);
}

QString FloatToStrWithSeparator(double value, QChar separator)
{
    QString text = generalFloatText(value);
    // Text without a mark, such as "10" or "NAN", stays as it is; 1.5E-7 with "," becomes
    // "1,5E-7".
    text.replace(u'.', separator).replace(u',', separator);
    return text;
}

QString NormalizeDecimalSeparator(const QString &text)
{
    const QChar separator = ProgramNumberFormat().decimalSeparator;
    QString result = text;
    if (separator == u',')
        result.replace(u'.', u',');
    else if (separator == u'.')
        result.replace(u',', u'.');
    return result;
}

QChar FlagChar(bool flag, QChar style)
{
    // Styles are case-sensitive, so "t" falls to the default. The character given for true is in
    // each pair one that FlagValue reads as true.
    switch (style.unicode()) {
    case 0:
    case 1:
        return flag ? QChar(1) : QChar(0);
    case u'0':
    case u'1':
        return flag ? u'1' : u'0';
    case u'F':
    case u'T':
        return flag ? u'T' : u'F';
    case u'N':
    case u'Y':
        return flag ? u'Y' : u'N';
    default:
        return QChar(0);
    }
}

bool FlagValue(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    return first == QChar(1) || first == u'1' || first == u'T' || first == u'Y';
}
