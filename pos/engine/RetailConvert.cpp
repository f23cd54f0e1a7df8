/*
 * Converts between key codes, typed text and numbers, and formats numbers and texts for output.
 * Typed keys become text in KeyCodesToText, NumberText turns the decimal comma into a point, and
 * parseTyped makes the number. The two key directions share the tables for shifted characters, but
 * TextToKeyCodes has its unshifted marks in a switch of its own, so a change to keyTexts may be
 * needed there too. Nothing is kept between calls.
 */
#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Rounds halves away from zero: -2.5 to 0 digits gives -3. The sign is set aside first, because
// floor on a negative value would round the other way.
double RoundToDigits(int digits, double x)
{
    const double scale = std::pow(10.0, digits);
    char buffer[64];
    // Printing with 15 significant digits removes binary error before the floor. 1.005 to 2 digits
    // gives 100.99999999999999 here, which prints as 101 and ends as 1.01; without this step it
    // would be 1.00.
    std::snprintf(buffer, sizeof buffer, "%.15g", std::fabs(x) * scale + 0.5);
    const double whole = std::floor(std::strtod(buffer, nullptr));
    const double result = whole / scale;
    return x < 0 ? -result : result;
}

// Strips only the space character; tabs and line breaks stay, unlike with QString::trimmed. A text
// of blanks alone gives an empty one.
QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// Finds the text between two delimiters, ignoring case. position counts from 1 and moves past the
// closing delimiter only on success, so calls can be chained: in "a[12]b" from 1 the result is
// "12" and position becomes 6. A missing delimiter or a blank content returns false and leaves
// position as it was.
bool ExtractBetween(int &position, const QString &source, QString &result, const QString &delimiter1,
                    const QString &delimiter2)
{
    result.clear();
    const QString upper = source.toUpper();
    const qsizetype open = upper.indexOf(delimiter1.toUpper(), qMax(0, position - 1));
    if (open < 0)
        return false;
    const qsizetype from = open + delimiter1.size();
    const qsizetype close = upper.indexOf(delimiter2.toUpper(), from);
    if (close < 0)
        return false;
    result = TrimBlanks(source.mid(from, close - from));
    if (result.isEmpty())
        return false;
    position = int(close + delimiter2.size()) + 1;
    return true;
}

void SetMessage(const QString &text, const QString &line1, const QString &line2, quint8 kind, T_RMessage &message)
{
    message.Text = text;
    // Both display lines are cut to 20 characters, while Text keeps its full length.
    message.Line1 = line1.left(20);
    message.Line2 = line2.left(20);
    message.MsgKind = kind;
}

namespace {

struct KeyText
{
    int code;
    char16_t plain;
    char16_t shifted; // 0: nothing
};

constexpr KeyText keyTexts[] = {
    {44, u',', 0},    {46, u'.', 0},    {64, u'@', 0},    {106, u'*', 0},   {107, u'+', 0},
    {109, u'-', u'_'}, {110, u'.', 0},  {111, u'/', 0},   {186, u';', u':'}, {187, u'=', u'+'},
    {188, u',', u'<'}, {189, u'-', u'_'}, {190, u'.', u'>'}, {191, u'/', u'?'}, {192, u'`', u'~'},
    {219, u'[', u'{'}, {220, u'\\', u'|'}, {221, u']', u'}'}, {222, u'\'', u'"'}, {226, u'\\', u'|'},
};

// Indexed by the digit: the shifted 0 is the first character, the shifted 9 the last.
constexpr char16_t shiftedDigits[] = u")!@#$%^&*(";

} // namespace

// Shift applies to the next code only: 16, 49, 50 gives "!2". Shifted letters and shifted keypad
// digits give nothing. An unknown code gives a blank, or nothing when shifted.
QString KeyCodesToText(const QString &keyCodes)
{
    QString text;
    bool shift = false;
    for (const QChar c : keyCodes) {
        const int code = c.unicode();
        if (code == RetailKey::Shift) {
            shift = true;
            continue;
        }
        const bool shifted = shift;
        shift = false;
        if (code >= 48 && code <= 57) {
            text.append(shifted ? QChar(shiftedDigits[code - 48]) : QChar(code));
        } else if (code >= 65 && code <= 90) {
            if (!shifted)
                text.append(QChar(code));
        } else if (code >= 96 && code <= 105) {
            if (!shifted)
                text.append(QChar(u'0' + (code - 96)));
        } else {
            bool known = false;
            for (const KeyText &k : keyTexts) {
                if (k.code == code) {
                    known = true;
                    const char16_t out = shifted ? k.shifted : k.plain;
                    if (out)
                        text.append(QChar(out));
                    break;
                }
            }
            if (!known && !shifted)
                text.append(u' ');
        }
    }
    return text;
}

// Gives one code for a plain character and Shift plus a code for a shifted one: "a+!" becomes 65,
// 107, 16, 49. Small Latin letters fold to capitals, so their case is lost. A character without a
// key becomes a blank.
QString TextToKeyCodes(const QString &text)
{
    QString codes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'@' || (u >= 0x391 && u <= 0x3A9)) {
            codes.append(c);
            continue;
        }
        if (u >= u'a' && u <= u'z') {
            codes.append(QChar(u - 32));
            continue;
        }
        int plain = 0;
        switch (u) {
        case u'*': plain = 106; break;
        case u'+': plain = 107; break;
        case u'-': plain = 109; break;
        case u'.': plain = 110; break;
        case u'/': plain = 111; break;
        case u';': plain = 186; break;
        case u'=': plain = 187; break;
        case u',': plain = 188; break;
        case u'[': plain = 219; break;
        case u'\\': plain = 220; break;
        case u']': plain = 221; break;
        case u'\'': plain = 222; break;
        case u'`': plain = 192; break;
        default: break;
        }
        if (plain) {
            codes.append(QChar(plain));
            continue;
        }
        int shifted = 0;
        for (int d = 0; d < 10; ++d) {
            if (shiftedDigits[d] == u && u != u'@')
                shifted = 48 + d;
        }
        if (!shifted) {
            for (const KeyText &k : keyTexts) {
                // The underscore stands in the rows 109 and 189, and the limit picks 189. It also
                // skips the rows whose shifted entry is 0, which a null character would otherwise
                // match.
                if (k.shifted == u && k.code >= 186) {
                    shifted = k.code;
                    break;
                }
            }
        }
        if (shifted) {
            codes.append(QChar(RetailKey::Shift));
            codes.append(QChar(shifted));
        } else {
            codes.append(u' ');
        }
    }
    return codes;
}

namespace {

// Stops at the first character that cannot belong to a number and leaves the rest as typed. "12,5"
// becomes "12.5"; "1.234,5" becomes "1.234.5", which the conversion then refuses, so thousands
// separators are not accepted.
QString NumberText(const QString &input)
{
    QString text = input;
    for (QChar &c : text) {
        if (!(c.isDigit() || c == u'-' || c == u',' || c == u'.'))
            break;
        if (c == u',')
            c = u'.';
    }
    return text;
}

} // namespace

namespace {

// Reads typed text as a number of type T; leading or trailing blanks refuse it.
template <typename T, typename Convert>
bool parseTyped(const QString &input, T &value, Convert convert)
{
    const QString text = NumberText(input);
    if (text.isEmpty() || text.trimmed() != text)
        return false;
    bool ok = false;
    const T v = convert(text, &ok);
    // The caller's value is written only on success, so a refused input leaves the former one in
    // place.
    if (ok)
        value = v;
    return ok;
}

} // namespace

bool ParseNumber(const QString &input, double &value)
{
    return parseTyped(input, value, [](const QString &text, bool *ok) { return text.toDouble(ok); });
}

// A decimal part is refused, not rounded, and so is a number beyond 32 bits.
bool ParseInteger(const QString &input, qint32 &value)
{
    return parseTyped(input, value, [](const QString &text, bool *ok) { return text.toInt(ok); });
}

// The codes 49, 188, 53 read as "1,5" and give 1.5. An unshifted unknown code becomes a blank,
// which makes the number fail instead of being skipped.
bool ParseKeysNumber(const QString &keyCodes, double &value)
{
    return ParseNumber(KeyCodesToText(keyCodes), value);
}

bool ParseKeysInteger(const QString &keyCodes, qint32 &value)
{
    return ParseInteger(KeyCodesToText(keyCodes), value);
}

// Accepts only 0 to 9, so a sign, a separator or an empty text gives false.
bool IsDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The sign of width picks the side: "ab" with 4 gets two blanks in front, with -4 two behind.
// Longer text is not cut.
QString PadString(int width, const QString &text)
{
    if (width > 0)
        return text.rightJustified(width, u' ');
    if (width < 0)
        return text.leftJustified(-width, u' ');
    return text;
}

// Here the sign of width picks the filler, not the side: 42 with 5 gives "00042", with -5 three
// blanks and "42".
QString PadInteger(int width, qint64 number)
{
    const QString digits = QString::number(number);
    if (width > 0)
        return digits.rightJustified(width, u'0');
    if (width < 0)
        return digits.rightJustified(-width, u' ');
    return digits;
}

QString FormatNumber(int width, int decimals, double x)
{
    // A value within the tolerance of zero is made exactly 0 first, so a tiny negative remainder
    // loses its sign.
    if (SignWithTolerance(x) == 0)
        x = 0.0;
    // Rounding is done before printing, so 1.005 with 2 decimals shows as "1,01".
    QString text = QString::number(RoundToDigits(decimals, x), 'f', decimals);
    text.replace(u'.', u',');
    return text.rightJustified(width, u' ');
}

QString CommaToPoint(const QString &text)
{
    QString result = text;
    result.replace(u',', u'.');
    return result;
}

QString MaskCardNumber(const QString &number)
{
    // Up to ten characters there is nothing between the first six and the last four, and the star
    // count below would not be positive. A number of 16 gets six stars.
    if (number.size() <= 10)
        return number;
    return number.left(6) + QString(number.size() - 10, u'*') + number.right(4);
}
