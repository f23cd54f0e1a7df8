/*
 * Changes Greek text for display and transport: capitals that follow the accent habits of Greek,
 * character references for HTML, and the decoding of percent-escaped text. GreekUpperCase builds
 * on GreekCapitals, and the letter rules come from GreekLetters.
 */
#include "greektext.h"

#include "greekletters.h"
#include "singlebytecodec.h"

#include <array>

QString GreekCapitals(const QString &text)
{
    QString capitals = text;
    for (qsizetype i = 0; i < capitals.size(); ++i) {
        if (GreekLetters::IndexOf(capitals.at(i)) >= 0)
            capitals[i] = GreekLetters::AccentedCapital(capitals.at(i));
    }
    // Capitals with dialytika are not in this list, so Ϊ and Ϋ keep their marks anywhere in a
    // word.
    static constexpr std::u16string_view accentedCapitals = u"ΆΈΉΊΌΎΏ";
    for (qsizetype i = 1; i < capitals.size(); ++i) {
        // An accent stays only at the start of the text or after a space: "άνοιξη" gives "ΆΝΟΙΞΗ",
        // "καλά" gives "ΚΑΛΑ". After a hyphen or a bracket it is dropped.
        if (capitals.at(i - 1) != u' ' && accentedCapitals.find(capitals.at(i).unicode()) != std::u16string_view::npos)
            capitals[i] = GreekLetters::PlainCapital(capitals.at(i));
    }
    return capitals;
}

QString GreekUpperCase(const QString &text)
{
    QString upper = GreekCapitals(text);
    for (QChar &c : upper) {
        // GreekCapitals leaves Latin letters alone; only a to z are raised here, so é stays small.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

QString GreekToHtmlEntities(const QString &text)
{
    // The Greek characters of code page 1253 written as references: the tonos
    // marks and accented capitals of A1..BF, and C0..FE except the unassigned D2.
    const auto isGreekByte = [](uchar byte) {
        switch (byte) {
        case 0xA1: case 0xA2: case 0xB4: case 0xB8: case 0xB9: case 0xBA: case 0xBC: case 0xBE: case 0xBF:
            return true;
        default:
            return byte >= 0xC0 && byte <= 0xFE && byte != 0xD2;
        }
    };
    const SingleByteCodec &cp1253 = SingleByteCodec::cp1253();
    QString html;
    html.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'&') {
            html += u"&#38;";
        } else if (c == u'\'') {
            html += u"&#39;";
        } else if (const auto byte = cp1253.encode(c.unicode()); byte && isGreekByte(uchar(*byte))) {
            // The byte merely decides whether a reference is written; the number in it is the
            // Unicode value, 3AC for ά.
            html += u"&#x" + QString::number(c.unicode(), 16).toUpper() + u';';
        } else {
            html += c;
        }
    }
    return html;
}

QString UrlDecodeGreek(const QString &text)
{
    // Other escapes, such as %25, stay as they are.
    static constexpr std::array<std::pair<std::u16string_view, char16_t>, 5> plain = {{
        {u"%20", u' '}, {u"%3a", u':'}, {u"%2c", u','}, {u"%28", u'('}, {u"%29", u')'},
    }};
    QString decoded = text;
    for (const auto &[escape, character] : plain)
        decoded.replace(QString::fromUtf16(escape.data(), escape.size()), QString(QChar(character)));
    // Every letter but Ϊ Ϋ ΐ ΰ, by its lower-case escaped UTF-8 sequence.
    static constexpr std::u16string_view notDecoded = u"ΪΫΐΰ";
    for (const char16_t letter : GreekLetters::All) {
        if (notDecoded.find(letter) != std::u16string_view::npos)
            continue;
        const QByteArray utf8 = QString(QChar(letter)).toUtf8();
        QString escape;
        // Builds the escape from the UTF-8 bytes: α is CE B1 and gives "%ce%b1". The replacement
        // is case-sensitive, so "%CE%B1" is left undecoded.
        for (const char byte : utf8)
            escape += u'%' + QString::number(uchar(byte), 16).rightJustified(2, u'0');
        decoded.replace(escape, QString(QChar(letter)));
    }
    return decoded;
}
