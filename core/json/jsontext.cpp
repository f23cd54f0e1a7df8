/*
 * Works on JSON as plain text, character by character, without building a tree. FormatJson lays
 * out compact text over indented lines, JsonEscape and JsonUnescape convert the content of a
 * string to and from its escaped form, and JsonValue picks one value out by searching for its key.
 * The functions keep no state between calls, and malformed input raises no error.
 */
#include "jsontext.h"

namespace {

const QString lineBreak = QStringLiteral("\r\n");

int hexDigitValue(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

} // namespace

QString FormatJson(const QString &text)
{
    QString result;
    result.reserve(text.size() * 2);
    bool inString = false;
    bool nextEscaped = false;
    int level = 0;
    for (const QChar c : text) {
        const bool escaped = nextEscaped;
        // A backslash that is itself escaped does not escape what follows. In "a\\" the second
        // backslash clears the flag, so the last quote ends the string; otherwise the rest of the
        // text would be taken as string content.
        nextEscaped = c == u'\\' && !escaped;
        if (c == u'"' && !escaped) {
            inString = !inString;
            result += c;
            continue;
        }
        if (inString) {
            result += c;
            continue;
        }
        switch (c.unicode()) {
        // Spacing from the input is dropped outside strings because the layout is made anew; the
        // space after a colon would otherwise be doubled.
        case u' ':
        case u'\t':
        case u'\r':
        case u'\n':
            break;
        case u'{':
        case u'[':
            result += c + lineBreak + QString(2 * (level + 1), u' ');
            ++level;
            break;
        case u'}':
        case u']':
            // The closing bracket lines up with the line that opened it: {"a":1} indents the
            // member by 2 and the brace by 0. Surplus closing brackets take the level below 0,
            // hence qMax.
            result += lineBreak + QString(2 * qMax(level - 1, 0), u' ') + c;
            --level;
            break;
        case u',':
            result += c + lineBreak + QString(2 * qMax(level, 0), u' ');
            break;
        case u':':
            result += QStringLiteral(": ");
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

QString JsonEscape(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 8:
            result += QStringLiteral("\\b");
            break;
        case 9:
            result += QStringLiteral("\\t");
            break;
        case 10:
            result += QStringLiteral("\\n");
            break;
        case 12:
            result += QStringLiteral("\\f");
            break;
        case 13:
            result += QStringLiteral("\\r");
            break;
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

QString JsonUnescape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == size) {
            // A backslash at the very end stays as it is.
            result += c;
            continue;
        }
        // Taking both characters in one step keeps an escaped backslash followed by n as a
        // backslash and an n; replacing escapes one kind after another could turn it into a line
        // feed.
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case u'b':
            result += QChar(8);
            break;
        case u'f':
            result += QChar(12);
            break;
        case u'n':
            result += QChar(10);
            break;
        case u'r':
            result += QChar(13);
            break;
        case u't':
            result += QChar(9);
            break;
        case u'u':
            if (i + 4 >= size) {
                // Fewer than four digits left: the cut-off escape is kept as written.
                result += u'\\' + text.mid(i);
                i = size;
                break;
            }
            {
                char16_t code = 0;
                // Four digits make one UTF-16 unit: 0041 runs through 0, 0, 4 and 65, the letter
                // A. A surrogate pair comes from two escapes in a row.
                for (int k = 1; k <= 4; ++k)
                    code = char16_t(code * 16 + hexDigitValue(text.at(i + k)));
                result += QChar(code);
                i += 4;
            }
            break;
        default:
            // The quote, "/", the backslash and any other character stand for themselves.
            result += next;
            break;
        }
    }
    return result;
}

QString JsonValue(const QString &text, const QString &key)
{
    QString scanned = text;
    // With escaped quotes removed, the next quote ends the value. They are therefore absent from
    // the result, and other escapes stay undecoded.
    scanned.remove(QStringLiteral("\\\""));
    // The colon must follow the key's quote directly. The first match counts, at whatever depth it
    // lies.
    const QString needle = u'"' + key + QStringLiteral("\":");
    const qsizetype found = scanned.indexOf(needle);
    if (found < 0)
        return QString();

    qsizetype start = found + needle.size();
    const qsizetype size = scanned.size();
    // Here the quote alone ends the value, so "a":"x, y" gives x, y in full; without a closing
    // quote the rest of the text is returned.
    if (start < size && scanned.at(start) == u'"') {
        const qsizetype end = scanned.indexOf(u'"', start + 1);
        return scanned.mid(start + 1, end < 0 ? -1 : end - start - 1);
    }
    while (start < size && (scanned.at(start) == u' ' || scanned.at(start) == u'"'))
        ++start;
    qsizetype end = start;
    while (end < size && scanned.at(end) != u',' && scanned.at(end) != u'}' && scanned.at(end) != u'"')
        ++end;
    return scanned.mid(start, end - start).trimmed();
}
