/*
 * Formats, joins, compares and capitalises formula texts by the rules of a single-byte Greek code
 * page, although the strings themselves hold Unicode. One ordering key, the code-page byte or a
 * value above 255 for a character without one, serves both the comparison and the conversion to a
 * byte. Capitalising goes through a table built on first use; nothing else here keeps state
 * between calls.
 */
#include "FormulaText.h"

#include <core/text/greekletters.h>
#include <core/text/singlebytecodec.h>

#include <array>
#include <cmath>

namespace {

// Characters U+0380 to U+03CF, the range of the Greek letters of code page 1253.
constexpr char16_t greekFirst = 0x0380;
constexpr char16_t greekLast = 0x03CF;

// Table order of GreekLetters::All.
constexpr qsizetype smallFirst = 24;
// The bounds are inclusive and tied to the order of GreekLetters::All: a letter inserted there
// would shift the ranges and change which letters get a capital.
constexpr qsizetype smallLast = 48;
constexpr qsizetype accentedSmallFirst = 56;
constexpr qsizetype accentedSmallLast = 62;
constexpr qsizetype dialytikaSmallFirst = 65;
constexpr qsizetype dialytikaSmallLast = 68;

const std::array<char16_t, greekLast - greekFirst + 1> &greekUpperTable()
{
    static const auto table = [] {
        std::array<char16_t, greekLast - greekFirst + 1> t{};
        for (char16_t c = greekFirst; c <= greekLast; ++c) {
            const QChar letter(c);
            const qsizetype index = GreekLetters::IndexOf(letter);
            // A character whose index lies in none of the three ranges maps to itself.
            QChar upper = letter;
            if ((index >= smallFirst && index <= smallLast)
                || (index >= accentedSmallFirst && index <= accentedSmallLast))
                upper = GreekLetters::PlainCapital(letter);
            else if (index >= dialytikaSmallFirst && index <= dialytikaSmallLast)
                upper = GreekLetters::AccentedCapital(letter);
            t[c - greekFirst] = upper.unicode();
        }
        return t;
    }();
    return table;
}

// The byte of a character in code page 1253, or 256 plus its Unicode value when
// the code page lacks it.
int orderKey(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    if (const auto byte = SingleByteCodec::cp1253().encode(c.unicode()))
        return uchar(*byte);
    // At least 0x180, so it stays clear of the byte values; Cp1253Byte relies on that to tell a
    // missing character.
    return 0x100 + c.unicode();
}

} // namespace

QString FormatFixed(double value, int width, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(u'-')) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text.at(i) == u'0' || text.at(i) == u'.';
        // The sign is replaced, not removed, so -0.001 with two decimals stays five characters
        // long and a width of 5 adds no padding.
        if (allZero)
            text[0] = u' ';
    }
    if (text.size() < width)
        text.prepend(QString(width - text.size(), u' '));
    return text;
}

void AppendLimited(QString &text, QStringView part)
{
    constexpr qsizetype limit = 254;
    // Must come before the cut below, whose length would turn negative for a text already past the
    // limit.
    if (text.size() >= limit)
        return;
    text.append(part.left(limit - text.size()));
}

uchar Cp1253Byte(QChar c)
{
    const int key = orderKey(c);
    return key < 0x100 ? uchar(key) : uchar('?');
}

QChar Cp1253Char(uchar byte)
{
    if (byte < 0x80)
        return QChar(byte);
    return SingleByteCodec::cp1253().decode(char(byte));
}

int CompareCp1253(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QChar ca = a[i];
        const QChar cb = b[i];
        if (ca == cb)
            continue;
        if (ca.unicode() < 0x80 && cb.unicode() < 0x80)
            return ca.unicode() < cb.unicode() ? -1 : 1;
        // By bytes € (0x80) comes before α (0xE1), though its Unicode value is higher.
        return orderKey(ca) < orderKey(cb) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QString FormulaUpperCase(QStringView text)
{
    QString upper = text.toString();
    const auto &greek = greekUpperTable();
    for (QChar &c : upper) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(u - (u'a' - u'A'));
        else if (u >= greekFirst && u <= greekLast)
            c = QChar(greek[u - greekFirst]);
    }
    return upper;
}
