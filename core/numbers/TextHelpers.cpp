/*
 * Independent helpers for text: pattern matching, replacing lookalike letters, splitting off
 * fields, hexadecimal and escaped output, IP addresses and a form check for e-mail addresses. None
 * keeps state between calls, and each returns its result as a new value. Unusable input mostly
 * gives an empty, false or zero result; HexToStr is the one that throws.
 */
#include "TextHelpers.h"

#include "EConvertError.h"

#include <core/text/singlebytecodec.h>

#include <QCoreApplication>

#include <algorithm>

namespace {
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
} // namespace

QString RemoveSpaces(const QString &text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

// The mask is compared with the start of the text only, and "*" stands for exactly one character:
// "A*C" matches "ABC" and "ABCD" but not "AC". An empty mask matches every text.
bool MatchesCharMask(const QString &text, const QString &mask)
{
    if (text.size() < mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) != u'*' && mask.at(i) != text.at(i))
            return false;
    }
    return true;
}

// Works from left to right and cuts the matched parts off both copies. Here "*" stands for any
// number of characters, including none, unlike in MatchesCharMask. Case counts.
bool MatchesWildcard(const QString &text, const QString &pattern)
{
    if (text.isEmpty() || pattern.isEmpty())
        return false;
    QString rest = text;
    QString pat = pattern;
    for (;;) {
        const qsizetype star = pat.indexOf(u'*');
        if (star < 0)
            return rest.isEmpty() || pat.isEmpty() || rest == pat;
        // Text before the first "*" must stand at the very start. Once it is cut off, the pattern
        // begins with "*" and the next turn takes the branch below.
        if (star > 0) {
            if (rest.left(star) != pat.left(star))
                return false;
            rest.remove(0, star);
            pat.remove(0, star);
            continue;
        }
        pat.remove(0, 1);
        const qsizetype next = pat.indexOf(u'*');
        QString segment;
        if (next >= 0) {
            segment = pat.left(next);
            // The following "*" stays in the pattern, so the next turn starts with it.
            pat.remove(0, next);
        } else {
            // The last piece also stays in pat for the final test. With "A*C", the text "ABC"
            // leaves nothing after the found "C" and matches, while "ABCD" leaves "D" and does
            // not.
            segment = pat;
            if (rest.size() < segment.size())
                return false;
        }
        if (!segment.isEmpty()) {
            const qsizetype found = rest.indexOf(segment);
            if (found < 0)
                return false;
            rest.remove(0, found + segment.size());
        }
    }
}

QString LatinToGreekLookalikes(const QString &text)
{
    // The two strings are read in parallel by position, so they must keep the same length and
    // order. Characters not in the first one stay unchanged.
    static const QString latin = QStringLiteral("ABEZHIKMNOPTYXo");
    static const QString greek = QStringLiteral("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧο");
    QString result = text;
    for (QChar &c : result) {
        const qsizetype at = latin.indexOf(c);
        if (at >= 0)
            c = greek.at(at);
    }
    return result;
}

// Lists the members in ascending order without spaces, such as "1,5,30"; an empty set gives empty
// text.
QString ByteSetToText(const ByteSet &set)
{
    QString result;
    for (std::size_t value = 0; value < set.size(); ++value) {
        if (!set.test(value))
            continue;
        if (!result.isEmpty())
            result += u',';
        result += QString::number(value);
    }
    return result;
}

// Fields count from 1, and a field ends only at a separator. Text after the last separator is
// therefore not returned, and an n out of range gives an empty string.
QString ExtractRSField(const QString &text, int n)
{
    constexpr QChar recordSeparator(30);
    int field = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != recordSeparator)
            continue;
        if (field == n)
            return text.mid(start, i - start);
        ++field;
        start = i + 1;
    }
    return QString();
}

QString EscapeNonPrintable(const QString &text)
{
    const SingleByteCodec &greek = SingleByteCodec::cp1253();
    QString result;
    result.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        // Characters outside code page 1253 become "?". Going by code points gives one "?" for a
        // character that takes two QChars.
        const auto value = static_cast<unsigned char>(greek.encode(codePoint).value_or('?'));
        // The limit of 33 puts the space in brackets too, as "[20]". A tab becomes "[09]" and the
        // Greek capital "Α" becomes "[C1]".
        if (value < 33 || value > 126)
            result += u'[' + QString::number(value, 16).toUpper().rightJustified(2, u'0') + u']';
        else
            result += QChar(value);
    }
    return result;
}

QString StrToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray HexToStr(const QString &hex)
{
    QByteArray result;
    result.reserve((hex.size() + 1) / 2);
    // With an odd length the last digit forms a byte of its own: "ABC" gives the bytes AB and 0C.
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const QString pair = hex.mid(i, 2);
        // Checked beforehand because toInt would also accept a sign, as in "+5".
        if (!std::all_of(pair.begin(), pair.end(), isHexDigit))
            throw EConvertError(QCoreApplication::translate("EConvertError", "Μη έγκυρο δεκαεξαδικό ψηφίο: %1").arg(pair));
        result += static_cast<char>(pair.toInt(nullptr, 16));
    }
    return result;
}

qint32 IPAddressToInt(const QString &text)
{
    quint32 result = 0;
    const QStringList parts = text.split(u'.');
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        result = (result << 8) + static_cast<quint32>(ok ? value % 256 : 0);
    }
    return static_cast<qint32>(result);
}

QString IntToIPAddress(qint32 address)
{
    // Unsigned, so that the shift by 24 brings in zeros and the first part of a negative value
    // stays within 0 to 255.
    const auto value = static_cast<quint32>(address);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

bool IsValidEmail(const QString &text)
{
    if (text.size() > 64)
        return false;
    const qsizetype at = text.indexOf(u'@');
    if (at < 0)
        return false;
    const QString name = text.left(at);
    // Everything after the first "@" belongs to the domain, so a second "@" is refused by the
    // character check below.
    const QString domain = text.mid(at + 1);
    // The domain needs at least five characters: "ab.gr" passes, "a.gr" does not.
    if (name.isEmpty() || domain.size() <= 4)
        return false;
    // Measured from the first dot, at least two characters must follow, so "abcd.e" is refused.
    const qsizetype dot = domain.indexOf(u'.');
    if (dot < 0 || domain.size() - dot - 1 < 2)
        return false;
    const auto allowed = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'.' || c == u'_';
    };
    return std::all_of(name.begin(), name.end(), allowed) && std::all_of(domain.begin(), domain.end(), allowed);
}
