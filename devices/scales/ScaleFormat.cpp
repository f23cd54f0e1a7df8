/*
 * Turns prices, numbers and texts into the byte fields that scale messages and files are built
 * from, and computes the checks that protect a message. The functions keep no state between calls,
 * apart from the letter table CasText builds once. Text must be converted before it is padded,
 * because the pad functions count bytes, not characters.
 */
#include "ScaleFormat.h"

#include "ScaleTypes.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>

#include <QHash>

#include <cmath>

QByteArray Encode1253(const QString &text)
{
    return ConvertCodePage(text, CodePageWindowsGreek);
}

QString Decode1253(const QByteArray &bytes)
{
    return ConvertCodePage(bytes, CodePageWindowsGreek);
}

qint64 CentsTiesToEven(double price)
{
    // nearbyint follows the current rounding mode, by default ties to even: 0.125 gives 12 and
    // 0.375 gives 38.
    return qint64(std::nearbyint(price * 100.0));
}

qint64 CentsHalfAway(double price)
{
    const double scaled = price * 100.0;
    // Infinities, NaN and amounts past 9.0e15, near the limit where a double still holds every
    // whole number, give 0 instead of a failing conversion.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return 0;
    return qint64(RoundDecimals(0, scaled));
}

QByteArray PadLeft(const QByteArray &text, int width)
{
    return text.left(width).rightJustified(width, ' ');
}

QByteArray PadRight(const QByteArray &text, int width)
{
    return text.left(width).leftJustified(width, ' ');
}

QByteArray PadRightTake(const QByteArray &text, int take, int width)
{
    return text.left(std::max(take, 0)).leftJustified(width, ' ');
}

QByteArray Digits(qint64 value, int digits)
{
    // A long value is not cut: 1234 in 3 digits stays "1234". The sign goes in front of the padded
    // number, so -5 in 3 digits gives "-005", one byte wider.
    QByteArray number = QByteArray::number(value < 0 ? -value : value).rightJustified(digits, '0');
    return value < 0 ? '-' + number : number;
}

QByteArray BlankPadded(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}

QByteArray HexDigits(qint64 value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

QByteArray DeviceText(const QString &text, int codePageId)
{
    return ConvertCodePage(text, codePageId);
}

QByteArray CasText(const QString &text)
{
    static const QHash<QChar, char> table = [] {
        QHash<QChar, char> map;
        const QString greek = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψωάέήϊίόύϋώΆΈΉΊΌΎΏ");
        const char bytes[] = { 'A', 'B', char(0xCB), char(0xC3), 'E', 'Z', 'H', char(0xC0), char(0xC9), 'K',
            char(0xC7), 'M', 'N', char(0xC8), 'O', char(0xC1), 'P', char(0xC2), 'T', 'Y', char(0xC4), 'X',
            char(0xC6), char(0xC5), 'A', 'B', char(0xCB), char(0xC3), 'E', 'Z', 'H', char(0xC0), char(0xC9), 'K',
            char(0xC7), 'M', 'N', char(0xC8), 'O', char(0xC1), 'P', char(0xC2), char(0xC2), 'T', 'Y', char(0xC4),
            'X', char(0xC6), char(0xC5), 'A', 'E', 'H', 'I', 'I', 'O', 'Y', 'Y', char(0xC5), 'A', 'E', 'H', 'I',
            'O', 'Y', char(0xC5) };
        // Letters and bytes pair by position, so both lists must grow together.
        static_assert(sizeof bytes == 65);
        Q_ASSERT(greek.size() == 65);
        for (qsizetype i = 0; i < greek.size(); ++i)
            map.insert(greek.at(i), bytes[i]);
        return map;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto found = table.constFind(c);
        out += found != table.cend() ? QByteArray(1, *found) : Encode1253(QString(c));
    }
    return out;
}

QByteArray AsciiUpper(QByteArray bytes)
{
    for (char &c : bytes)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return bytes;
}

QByteArray AthenaChecksum(const QByteArray &bytes)
{
    quint8 x = 0;
    for (const char c : bytes)
        x ^= quint8(c);
    QByteArray check(2, '0');
    // The low half goes first: 0x5A gives 0x3A and then 0x35.
    check[0] = char((x & 0x0F) + 0x30);
    check[1] = char((x >> 4) + 0x30);
    return check;
}

quint16 Crc16Arc(const QByteArray &bytes)
{
    // CRC-16/ARC starts at 0 and shifts right, with 0xA001 as the mirrored polynomial; the text
    // "123456789" gives 0xBB3D.
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

QByteArray Dsp500Check(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    // The bytes of "AB" add up to 131, which gives "31".
    return Digits(sum % 100, 2);
}

quint8 ByteSum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (const char c : bytes)
        sum = quint8(sum + quint8(c));
    return sum;
}

bool CodeNumber(const TScaleItem &item, qint32 &number)
{
    bool ok = false;
    // toInt fails on an empty or non-numeric CODE and sets number to 0, so callers must look at
    // the result before using it.
    number = item.CODE.trimmed().toInt(&ok);
    return ok;
}
