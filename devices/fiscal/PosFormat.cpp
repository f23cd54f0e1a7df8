/*
 * Formats text and numbers into padded columns for displays and receipts, using the program's
 * decimal and thousands marks, and builds trace file names. Widths are minimums: a longer result
 * is returned whole and shifts what follows.
 */
#include "PosFormat.h"

#include <core/appfolder.h>
#include <core/numbers/NumberFormat.h>
#include <core/text/textparsers.h>

#include <algorithm>
#include <cmath>

namespace {
QString withDecimalMark(QString text)
{
    // QString::number writes a point in any locale, so this is the one character to replace.
    const QChar mark = ProgramNumberFormat().decimalSeparator;
    if (mark != u'.')
        text.replace(u'.', mark);
    return text;
}
} // namespace

QString PosTrim(const QString &text)
{
    return TrimControls(text);
}

QString PosRightAligned(const QString &text, int width, int precision)
{
    // A negative precision is raised to 0 because left() would return the whole text for it.
    return text.left(std::max(precision, 0)).rightJustified(width, u' ');
}

QString PosLeftAligned(const QString &text, int width, int precision)
{
    return text.left(std::max(precision, 0)).leftJustified(width, u' ');
}

QString PosFixed(double value, int width, int decimals)
{
    return withDecimalMark(QString::number(value, 'f', decimals)).rightJustified(width, u' ');
}

QString PosNumber(double value, int width, int decimals)
{
    const QString plain = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    // The sign depends on the rounded digits: -0.004 with two decimals gives "0.00", not "-0.00".
    const bool negative =
        value < 0 && std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    QString text = negative ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Counted from the right: 1234 gets its mark before the 2.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += ProgramNumberFormat().thousandSeparator;
        text += whole.at(i);
    }
    if (point >= 0)
        text += ProgramNumberFormat().decimalSeparator + plain.mid(point + 1);
    return text.rightJustified(width, u' ');
}

QString PosGeneral(double value, int width)
{
    return withDecimalMark(QString::number(value, 'g', 15)).rightJustified(width, u' ');
}

QString PosTraceFileName(qint32 deviceNumber, const QString &extension)
{
    // Widened first, as the lowest qint32 has no positive counterpart. The sign follows the
    // padding: -12 gives "FISC-0012".
    QString number = QString::number(std::abs(qint64(deviceNumber))).rightJustified(4, u'0');
    if (deviceNumber < 0)
        number.prepend(u'-');
    return ProgramFolder() + QStringLiteral("/FISC") + number + extension;
}
