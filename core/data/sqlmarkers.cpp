/*
 * Puts filter conditions and sort orders into select text at numbered comment markers. Both
 * functions upper-case the statement first, so markers and key words match in any case, but string
 * literals in it change too; inserted text keeps its own case. Entry n - 1 of a list belongs to
 * marker n. A filter marker is used up by its replacement, while an order marker stays for the
 * next order.
 */
#include "sqlmarkers.h"

namespace {

bool isBlank(QChar c)
{
    // Line ends are not blanks, which keeps removeOrderList within one line.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

void removeBlanks(QString &text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && isBlank(text.at(end)))
        ++end;
    text.remove(at, end - at);
}

// Length of the word at the position: up to a line end, a blank or a comma.
qsizetype wordLength(const QString &text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && !isLineEnd(text.at(end)) && !isBlank(text.at(end)) && text.at(end) != QLatin1Char(','))
        ++end;
    return end - at;
}

bool isDirection(QStringView word)
{
    return word == u"ASC" || word == u"DESC" || word == u"ASCENDING" || word == u"DESCENDING";
}

// Removes the order list that follows an order marker: items separated by commas,
// each one word and its direction.
void removeOrderList(QString &text, qsizetype at)
{
    // NAME DESC, ID takes two rounds: NAME and DESC, then the comma and ID. A following word that
    // is no direction, such as ROWS, stays and ends the list.
    do {
        if (at < text.size() && text.at(at) == QLatin1Char(','))
            text.remove(at, 1);
        removeBlanks(text, at);
        text.remove(at, wordLength(text, at));
        removeBlanks(text, at);
        const qsizetype length = wordLength(text, at);
        if (length > 0 && isDirection(QStringView(text).mid(at, length))) {
            text.remove(at, length);
            removeBlanks(text, at);
        }
    } while (at < text.size() && text.at(at) == QLatin1Char(','));
}

// Position of the marker "<prefix><n>" from the given position whose number is
// exactly n (not the start of a longer number); -1 when none.
qsizetype findMarker(const QString &text, const QString &marker, qsizetype from)
{
    for (qsizetype pos = text.indexOf(marker, from); pos >= 0; pos = text.indexOf(marker, pos + 1)) {
        const qsizetype after = pos + marker.size();
        // The marker for 1 also matches the start of the one for 12, but there the digit 2
        // follows, so the search goes on.
        if (after >= text.size() || !text.at(after).isDigit())
            return pos;
    }
    return -1;
}

} // namespace

QString UpperAscii(const QString &text)
{
    QString out = text;
    // Each letter changes in place, so the length stays the same; toUpper() would turn a sharp s
    // into two letters.
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

QString ApplyFilterMarkers(const QString &baseSql, const QStringList &filters)
{
    QString work = UpperAscii(baseSql);
    for (qsizetype n = 1; n <= filters.size(); ++n) {
        const QString &condition = filters.at(n - 1);
        if (condition.trimmed().isEmpty())
            continue;
        const QString marker = QStringLiteral("/*FLT") + QString::number(n);
        for (qsizetype pos = findMarker(work, marker, 0); pos >= 0; pos = findMarker(work, marker, pos)) {
            work.remove(pos, marker.size());
            const bool where = work.indexOf(QLatin1String("WHERE"), qMax<qsizetype>(0, pos - 10)) >= 0;
            const QString text = where ? QString(QLatin1Char('(') + condition + QStringLiteral(") AND "))
                                       : QString(QStringLiteral("WHERE ") + condition);
            work.insert(pos, text);
            // Going on behind the inserted text keeps a marker inside the condition from being
            // replaced in turn, which might never end.
            pos += text.size();
            // The marker was matched without its closing sign, which is removed here; anything
            // between the two becomes live text. FROM T with marker 1 behind it and the condition
            // X = 1 gives FROM T WHERE X = 1.
            const qsizetype close = work.indexOf(QLatin1String("*/"), pos);
            if (close >= 0)
                work.remove(close, 2);
        }
    }
    return work;
}

QString ApplyOrderMarkers(const QString &sql, const QStringList &orders)
{
    QString work = UpperAscii(sql);
    for (qsizetype n = 1; n <= orders.size(); ++n) {
        const QString &order = orders.at(n - 1);
        if (order.trimmed().isEmpty())
            continue;
        const QString marker = QStringLiteral("/*ORD") + QString::number(n) + QStringLiteral("*/");
        for (qsizetype pos = work.indexOf(marker); pos >= 0; pos = work.indexOf(marker, pos)) {
            const bool orderBy = work.indexOf(QLatin1String("ORDER BY"), qMax<qsizetype>(0, pos - 13)) >= 0;
            if (!orderBy) {
                // The order goes in behind the marker first, so pos still points at the marker for
                // the second insert. The 9 below is the length of "ORDER BY ".
                work.insert(pos + marker.size(), order);
                work.insert(pos, QStringLiteral("ORDER BY "));
                pos += 9 + marker.size() + order.size();
            } else {
                const qsizetype at = pos + marker.size();
                removeOrderList(work, at);
                // removeOrderList also took the blanks behind the old list, so one is added: ID
                // ROWS 1 with the order CITY becomes CITY ROWS 1.
                work.insert(at, order + QLatin1Char(' '));
                pos = at + order.size() + 1;
            }
        }
    }
    return work;
}
