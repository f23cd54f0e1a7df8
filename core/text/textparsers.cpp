/*
 * Cuts fields out of delimited lines and tagged text and reads loosely typed dates. The field
 * readers take a position by reference and move it, so a caller walks a text by passing the same
 * variable again. NextCsvToken first tries NextPlainCsvToken, which works on a view, and reads
 * character by character only when a quote turns up. Dates are first brought to fixed positions,
 * then reduced to digits, then checked as a calendar date and time.
 */
#include "textparsers.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace {

// Changes a to z only, one character for one, so positions in the upper-cased form match the
// original.
QChar latinUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
}

QString latinUpper(QString text)
{
    // Only a text with a small Latin letter is changed (and copied).
    const auto small = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return latinUpper(c) != c; });
    if (small == text.cend())
        return text;
    for (QChar &c : text)
        c = latinUpper(c);
    return text;
}

// Where tag first stands in text from `from` on, Latin letters compared
// upper-cased; the text is read in place, never copied.
qsizetype indexOfLatinUpper(const QString &text, const QString &tag, qsizetype from)
{
    const QString upperTag = latinUpper(tag);
    // The bound keeps i + k inside text; a tag longer than what is left gives -1.
    for (qsizetype i = from; i + upperTag.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < upperTag.size() && latinUpper(text.at(i + k)) == upperTag.at(k))
            ++k;
        if (k == upperTag.size())
            return i;
    }
    return -1;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isDateSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'.' || c == u'/';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Brings a typed date and time to "dd/mm/yy hh:nn:ss" (17 positions) one
// position at a time; false when a position cannot be read.
bool normaliseDateTime(QString &s)
{
    // p counts from 1 while s grows and shrinks under it. "1/2/2024" becomes "01/02/24": zeros go
    // in at positions 2 and 5 and the century comes out at 9. A text that ends early is accepted.
    qsizetype p = 1;
    while (p <= 17 && p <= s.size()) {
        QChar c = s.at(p - 1);
        switch (p) {
        case 1:
        case 4:
        case 7:
        case 10:
        case 13:
        case 16:
            // A blank before a group is dropped and the same position is read again.
            if (c == u' ') {
                s.remove(p - 1, 1);
                continue;
            }
            if (!isDigit(c))
                return false;
            break;
        case 2:
        case 5:
            // A one-digit day or month.
            if (isDateSeparator(c)) {
                // The zero goes in front of the digit already accepted, which moves to position p:
                // "1/" becomes "01/".
                s.insert(p - 2, u'0');
                c = s.at(p - 1);
            }
            if (!isDigit(c))
                return false;
            break;
        case 3:
        case 6:
            if (isDigit(c)) {
                // Digits typed without separators are split here: "0102" becomes "01 02".
                s.insert(p - 1, u' ');
                c = u' ';
            }
            if (!isDateSeparator(c))
                return false;
            break;
        case 8:
            if (!isDigit(c))
                return false;
            break;
        case 9:
            if (isDigit(c)) {
                // A digit here belongs either to a four-digit year or to a time typed without a
                // gap. The year must be followed by a blank or the end: "01 02 2024" loses its
                // "20", whereas "01 02 240905" gets a blank before "0905".
                if (s.size() < 11 || s.at(10) == u' ') {
                    // A four-digit year: the century goes.
                    s.remove(6, 2);
                    continue;
                }
                s.insert(p - 1, u' ');
                c = u' ';
            }
            if (c != u' ')
                return false;
            break;
        case 11:
        case 14:
        case 17:
            // A one-digit hour, minute or second.
            if (c == u' ' || c == u':') {
                s.insert(p - 2, u'0');
                c = s.at(p - 1);
            }
            if (!isDigit(c))
                return false;
            break;
        case 12:
        case 15:
            if (isDigit(c)) {
                s.insert(p - 1, u':');
                c = u':';
            }
            if (c != u' ' && c != u':')
                return false;
            break;
        }
        ++p;
    }
    return true;
}

} // namespace

std::optional<QStringView> NextPlainCsvToken(qsizetype &pos, QStringView line, QChar separator)
{
    if (separator.isNull())
        separator = u',';
    const qsizetype length = line.size();
    pos = qMax<qsizetype>(pos, 0);
    // Stops on the last character even if it is a blank; TrimControls then removes that one.
    while (pos < length - 1 && line.at(pos) == u' ')
        ++pos;
    if (pos >= length || isLineEnd(line.at(pos)))
        return QStringView();
    qsizetype end = pos;
    while (end < length && line.at(end) != separator && !isLineEnd(line.at(end)) && !isQuote(line.at(end)))
        ++end;
    // Nothing, as opposed to an empty view, tells NextCsvToken to read the field itself; pos has
    // only passed the leading blanks.
    if (end < length && isQuote(line.at(end)))
        return std::nullopt;
    const QStringView field = TrimControls(line.mid(pos, end - pos));
    // Also steps over the character that ended the field, a line end included: in "a,b" the first
    // call leaves pos at 2.
    pos = end < length ? end + 1 : end;
    return field;
}

// False can mean an empty field as well as the end: for ",b" the first call returns false with pos
// at 1, so the result alone does not show that the line is finished.
bool NextCsvToken(qsizetype &pos, const QString &line, QString &field, QChar separator)
{
    field.clear();
    if (separator.isNull())
        separator = u',';
    if (const std::optional<QStringView> plain = NextPlainCsvToken(pos, line, separator)) {
        field = plain->toString();
        return !field.isEmpty();
    }
    // A quoted field, or one with quote characters inside: pos is on its first character.
    const qsizetype length = line.size();
    QChar quote;
    if (isQuote(line.at(pos)))
        quote = line.at(pos++);
    while (pos < length) {
        const QChar c = line.at(pos++);
        if (isLineEnd(c))
            break;
        if (!quote.isNull()) {
            // Only the kind of quote that opened the field closes it, and quote characters
            // themselves are dropped. Once closed it does not open again, so a separator after
            // that ends the field.
            if (c == quote)
                quote = QChar();
            else if (!isQuote(c))
                field += c;
            continue;
        }
        if (c == separator)
            break;
        if (!isQuote(c))
            field += c;
    }
    field = TrimControls(field);
    return !field.isEmpty();
}

bool ExtractBetweenTags(
    qsizetype &pos, const QString &text, QString &value, const QString &startTag, const QString &endTag)
{
    value.clear();
    // An empty tag would match at once at any position.
    if (startTag.isEmpty() || endTag.isEmpty())
        return false;
    const qsizetype start = indexOfLatinUpper(text, startTag, qMax<qsizetype>(pos, 0));
    if (start < 0)
        return false;
    pos = start + startTag.size();
    const qsizetype end = indexOfLatinUpper(text, endTag, pos);
    if (end < 0) {
        // Without an end tag the rest is handed over untrimmed, unlike the value below.
        value = text.mid(pos);
        pos = text.size();
        return false;
    }
    value = TrimControls(text.mid(pos, end - pos));
    // In "A=5;" with the tags "a=" and ";", value is "5" and pos ends at 3, from where the next
    // search can go on.
    pos = end;
    return !value.isEmpty();
}

QDateTime ParseDateTimeText(const QString &text)
{
    QString s = TrimControls(text);
    if (!normaliseDateTime(s))
        return {};
    // Past the normalised positions only the first twelve digits count.
    QString digits;
    for (const QChar c : std::as_const(s)) {
        if (digits.size() == 12)
            break;
        if (isDigit(c))
            digits += c;
        else if (!isDateSeparator(c) && c != u':')
            return {};
    }
    // Missing parts count as zero: "010224" becomes "010224000000", which is midnight. An empty
    // text gives day 0 and so an invalid result.
    digits = digits.leftJustified(12, u'0');
    const auto field = [&digits](int index) { return digits.mid(index * 2, 2).toInt(); };
    // 49 gives 2049 and 50 gives 1950.
    const int shortYear = field(2);
    const QDate date(shortYear < 50 ? 2000 + shortYear : 1900 + shortYear, field(1), field(0));
    const QTime time(field(3), field(4), field(5));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString TrimControls(const QString &text)
{
    const QStringView trimmed = TrimControls(QStringView(text));
    // An untrimmed text is returned as the same shared QString, without copying its characters.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

// The result points into the caller's characters and must not outlive them. A text of blanks alone
// gives an empty view.
QStringView TrimControls(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}
