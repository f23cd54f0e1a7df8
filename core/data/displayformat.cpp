/*
 * Turns numbers and dates into text by masks and reads typed text back. FormatFloat splits a mask
 * into sections, picks the one that suits the value, has decimalDigits round the number to plain
 * digit strings, and lets formatSection add padding, grouping and literals. FormatDateTime walks
 * its mask run by run, and the date helpers feed it the program's formats. Separators are taken
 * from the shared ProgramFormatSettings at each call, so a change there shows in the next text
 * formatted.
 */
#include "displayformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// One section of a float mask, reduced to what the formatting needs.
struct MaskSection
{
    // Literal text before the first digit place; it holds all the literal text when the section
    // has no digit place.
    QString prefix;
    QString suffix;
    // Integer places from the first "0" on: "#,##0" gives 1, "000" gives 3.
    int intMinDigits = 0;
    // Decimal places up to the last "0", while fracMaxDigits counts them all: "0.0#" gives 1 and
    // 2.
    int fracMinDigits = 0;
    int fracMaxDigits = 0;
    bool thousands = false;
    bool hasDigits = false;
};

QStringList splitSections(const QString &mask)
{
    QStringList sections(1);
    // The quote mark that is open, or null outside quotes; a ";" inside quotes does not split. The
    // marks stay in the section text because parseSection needs them.
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

MaskSection parseSection(const QString &text)
{
    MaskSection section;
    QString literal;
    bool point = false;
    int intDigits = 0;
    int firstIntZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                end = text.size();
            literal += text.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Only text before the first digit place becomes the prefix. Text between places is
            // dropped, and what follows the last place is left for the suffix.
            if (!section.hasDigits)
                section.prefix = literal;
            literal.clear();
            section.hasDigits = true;
            if (!point) {
                if (c == QLatin1Char('0') && firstIntZero < 0)
                    firstIntZero = intDigits;
                ++intDigits;
            } else {
                ++section.fracMaxDigits;
                if (c == QLatin1Char('0'))
                    section.fracMinDigits = section.fracMaxDigits;
            }
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c == QLatin1Char(',')) {
            // A comma outside quotes turns grouping on wherever it stands; formatSection counts
            // the groups itself.
            section.thousands = true;
        } else {
            literal += c;
        }
    }
    if (section.hasDigits)
        section.suffix = literal;
    else
        section.prefix = literal;
    section.intMinDigits = firstIntZero < 0 ? 0 : intDigits - firstIntZero;
    return section;
}

// The decimal digits of a non-negative value rounded half away from zero to the
// given decimals, read from its 15 significant digits (so 2.675 rounds to 2.68).
void decimalDigits(double value, int decimals, QString &intPart, QString &fracPart)
{
    intPart.clear();
    fracPart.clear();
    // Zero, infinity and NaN all give an empty integer part and only zeros as decimals.
    if (value == 0 || !std::isfinite(value)) {
        fracPart = QString(decimals, QLatin1Char('0'));
        return;
    }
    // "d.dddddddddddddde+XX", correctly rounded to 15 significant digits.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    const char *start = text;
    const char *exponent = std::find(start, static_cast<const char *>(written.ptr), 'e');
    std::string digits(1, text[0]);
    digits.append(start + 2, exponent);
    // The number of digits before the decimal point: 2.675 has exponent 0 and gives 1. For 0.05
    // the exponent -2 gives -1, so one zero is put in front of the digits and the point moves to
    // 0.
    int point = std::atoi(exponent + 1) + 1;
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    const size_t keep = size_t(point + decimals);
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    if (digits.size() > keep) {
        // One digit decides the rounding: 2.675 to two decimals keeps 267, sees a 5 and becomes
        // 268.
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            auto i = qsizetype(keep) - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            // Each kept digit was a 9, or none was kept. 999.995 to two decimals turns 99999 into
            // 00000, gets a 1 in front and becomes 1000.00.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[size_t(i)];
            }
        }
    }
    // Leading zeros go, so a value below 1 has an empty integer part; formatSection pads it as the
    // mask asks.
    size_t lead = 0;
    while (lead < size_t(point) && digits[lead] == '0')
        ++lead;
    intPart = QString::fromLatin1(digits.data() + lead, qsizetype(size_t(point) - lead));
    fracPart = QString::fromLatin1(digits.data() + point, qsizetype(digits.size() - size_t(point)));
}

// Also true for two empty strings, which is what the mask "#" leaves for zero.
bool allZero(const QString &a, const QString &b)
{
    const QString digits = a + b;
    for (const QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

QString formatSection(const MaskSection &section, const QString &intDigits, const QString &fracDigits)
{
    QString intPart = intDigits;
    if (intPart.size() < section.intMinDigits)
        intPart.prepend(QString(section.intMinDigits - intPart.size(), QLatin1Char('0')));
    if (section.thousands) {
        const QChar sep = ProgramFormatSettings().thousandSeparator;
        // Counts from the right: 1234567 gets a mark at 4, then at 1, giving 1.234.567 with the
        // default separator.
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString frac = fracDigits;
    // Zeros are dropped only down to the last "0" place: 1.5 by "0.0##" has the decimals 500 and
    // keeps 5.
    while (frac.size() > section.fracMinDigits && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString number = intPart;
    if (!frac.isEmpty())
        number += ProgramFormatSettings().decimalSeparator + frac;
    return section.prefix + number + section.suffix;
}

// Dates fill whole list screens: two digits are written straight into the text.
void appendTwoDigits(QString &out, int n)
{
    // Other values, such as the -1 an invalid QTime gives for its hour, take the slower general
    // path.
    if (n < 0 || n > 99) {
        out += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        return;
    }
    out += QLatin1Char(char('0' + n / 10));
    out += QLatin1Char(char('0' + n % 10));
}

} // namespace

FormatSettings &ProgramFormatSettings()
{
    static FormatSettings settings;
    return settings;
}

QString FloatToStr(double value)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3. Very large or small
    // values get an exponent.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), ProgramFormatSettings().decimalSeparator);
    return text;
}

QString FormatDecimals(double value, int decimals)
{
    const QString mask = QStringLiteral("#,##0");
    return FormatFloat(decimals > 0 ? mask + u'.' + QString(decimals, u'0') : mask, value);
}

QString FormatFloat(const QString &mask, double value)
{
    if (mask.trimmed().isEmpty())
        return FloatToStr(value);
    // Reports and exports format many values by few masks: the last one parsed is kept.
    thread_local QString lastMask;
    thread_local QStringList sections;
    thread_local MaskSection firstSection;
    if (mask != lastMask) {
        sections = splitSections(mask);
        firstSection = parseSection(sections.at(0));
        lastMask = mask;
    }
    int which = 0;
    // A missing or empty second section leaves a negative value to the first one, which then gets
    // a minus sign.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        which = 1;
    MaskSection section = which == 0 ? firstSection : parseSection(sections.at(which));
    QString intDigits;
    QString fracDigits;
    decimalDigits(std::fabs(value), section.fracMaxDigits, intDigits, fracDigits);
    // The test looks at the rounded digits: 0.001 by "0.00;;'none'" rounds to 0.00 and shows none.
    if (allZero(intDigits, fracDigits) && sections.size() > 2 && !sections.at(2).isEmpty()) {
        which = 2;
        section = parseSection(sections.at(2));
        decimalDigits(0, section.fracMaxDigits, intDigits, fracDigits);
    }
    if (!section.hasDigits)
        return section.prefix;
    // A second section carries its own sign, and a value rounded to zero gets none: -0.001 by
    // "0.00" shows 0,00.
    const bool minus = value < 0 && which == 0 && !allZero(intDigits, fracDigits);
    return (minus ? QStringLiteral("-") : QString()) + formatSection(section, intDigits, fracDigits);
}

double StrToFloat(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    // With a comma present, dots are grouping: "1.234,56" reads 1234.56. Without one, a single dot
    // is the decimal mark ("1.5") and several are grouping ("1.234.567").
    const bool comma = s.contains(QLatin1Char(','));
    if (comma) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (s.count(QLatin1Char('.')) > 1) {
        s.remove(QLatin1Char('.'));
    }
    bool valid = false;
    // Empty text leaves valid false, so it is reported as not a number.
    const double value = s.isEmpty() ? 0 : QLocale::c().toDouble(s, &valid);
    if (ok)
        *ok = valid;
    return valid ? value : 0;
}

QString FormatDateTime(const QString &mask, const QDateTime &value)
{
    // Day and month names in the program's language (the default locale).
    const QLocale names;
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    out.reserve(mask.size() + 8);
    // Set by h and kept across separators and quoted text, so the mm in "hh:mm" means minutes
    // while the mm in "dd/mm" means the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = mask.indexOf(c, i + 1);
            if (end < 0)
                end = mask.size();
            out += mask.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype n = 1;
        while (i + n < mask.size() && mask.at(i + n).toLower() == lower)
            ++n;
        i += n;
        switch (lower.unicode()) {
        case 'd':
            afterHour = false;
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                appendTwoDigits(out, date.day());
            else if (n == 3)
                out += names.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += names.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                out += DateToStr(date);
            break;
        case 'm':
            if (afterHour && n <= 2) {
                if (n == 1)
                    out += QString::number(time.minute());
                else
                    appendTwoDigits(out, time.minute());
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                appendTwoDigits(out, date.month());
            } else {
                out += names.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            }
            afterHour = false;
            break;
        case 'y':
            afterHour = false;
            if (n <= 2)
                appendTwoDigits(out, date.year() % 100);
            else
                out += QString::number(date.year());
            break;
        case 'h':
            if (n == 1)
                out += QString::number(time.hour());
            else
                appendTwoDigits(out, time.hour());
            afterHour = true;
            break;
        case 'n':
            afterHour = false;
            if (n == 1)
                out += QString::number(time.minute());
            else
                appendTwoDigits(out, time.minute());
            break;
        case 's':
            afterHour = false;
            if (n == 1)
                out += QString::number(time.second());
            else
                appendTwoDigits(out, time.second());
            break;
        case 'z':
            afterHour = false;
            // One or two letters print the milliseconds unpadded: 7 shows as 7 with "z" and as 007
            // with "zzz".
            out += n < 3 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            break;
        default:
            out += QString(n, c);
            break;
        }
    }
    return out;
}

// Only the fields of the date and time are formatted: UTC spares the look-up of the
// local time zone that a local date and time costs.
QString DateToStr(const QDate &date)
{
    return FormatDateTime(ProgramFormatSettings().shortDateFormat, QDateTime(date, QTime(0, 0), Qt::UTC));
}

QString TimeToStr(const QTime &time)
{
    return FormatDateTime(ProgramFormatSettings().longTimeFormat, QDateTime(QDate(1899, 12, 30), time, Qt::UTC));
}

QString DateTimeToStr(const QDateTime &value)
{
    QString text = DateToStr(value.date());
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + TimeToStr(value.time());
    return text;
}

QDateTime StrToDateTime(const QString &text, bool *ok)
{
    static const QRegularExpression dmy(QStringLiteral(
        R"(^\s*(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{2}|\d{4})(?:[\sT]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[\sT]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    int day = 0;
    int month = 0;
    int year = 0;
    // No text matches both patterns: ISO starts with four digits, the other with one or two and a
    // separator.
    QRegularExpressionMatch m = iso.match(text);
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        m = dmy.match(text);
        if (m.hasMatch()) {
            day = m.captured(1).toInt();
            month = m.captured(2).toInt();
            year = m.captured(3).toInt();
            if (m.captured(3).size() == 2)
                year += 2000;
        }
    }
    const QDate date(year, month, day);
    // Groups that took no part in the match are empty and read as 0, so a date alone gets
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Refuses well-formed text with impossible values, such as 31/02/2024 or an hour of 25.
    const bool valid = m.hasMatch() && date.isValid() && time.isValid();
    if (ok)
        *ok = valid;
    return valid ? QDateTime(date, time) : QDateTime();
}
