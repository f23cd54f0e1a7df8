/*
 * Turns query rows into the JSON text the handhelds read, and a posted JSON body back into plain
 * "name=value" lines. Both writers walk the cursor themselves and build each member from a column
 * name and a value; the row writer and the login writer choose that value by different rules,
 * which is why there are two value functions over one shared text function. Nothing is kept
 * between calls. Neither side uses escapes: the writers replace the characters that would need
 * one, and the reader takes a backslash as text.
 */
#include "StoreJson.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>

#include <QStringList>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The standard text of a value as the handhelds read it: integers in decimal,
// fractions in shortest form with ",", dates "dd/MM/yyyy", times "hh:mm:ss".
QString FieldText(const fb::Query &query, int index)
{
    switch (query.column(index).kind) {
    case fb::ColumnKind::Integer:
        return QString::number(query.asInt64(index));
    case fb::ColumnKind::Numeric:
    case fb::ColumnKind::Float:
        return FloatToStrWithSeparator(query.asDouble(index), QLatin1Char(','));
    case fb::ColumnKind::Date:
        return query.asDate(index).toString(QStringLiteral("dd/MM/yyyy"));
    case fb::ColumnKind::Time:
        return query.asTime(index).toString(QStringLiteral("hh:mm:ss"));
    case fb::ColumnKind::Timestamp:
        return query.asDateTime(index).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case fb::ColumnKind::Boolean:
        return query.asBool(index) ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return query.asString(index);
    }
}

bool IsTextColumn(const fb::Column &column)
{
    return column.kind == fb::ColumnKind::Text;
}

bool IsDateOrTime(const fb::Column &column)
{
    return column.kind == fb::ColumnKind::Date || column.kind == fb::ColumnKind::Time;
}

// Numbers the handhelds read as quoted text: 16- and 32-bit integers, floating
// and fixed-point numbers.
bool IsQuotedNumber(const fb::Column &column)
{
    return (column.kind == fb::ColumnKind::Integer && column.length <= 4)
           || column.kind == fb::ColumnKind::Numeric || column.kind == fb::ColumnKind::Float;
}

QString WithSlashesAsHyphens(QString text)
{
    return text.replace(QLatin1Char('/'), QLatin1Char('-'));
}

// Turns the "," that FieldText puts into fractions into the stop JSON needs for a bare number:
// "12,5" becomes "12.5". Text without a comma comes back unchanged.
QString WithFirstCommaAsStop(QString text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

// The value of a column in the row writer.
QString RowValue(const fb::Query &query, int index)
{
    const fb::Column &column = query.column(index);
    const bool null = query.isNull(index);
    if (IsTextColumn(column))
        return null ? Quoted({}) : Quoted(JsonSafeText(query.asString(index)));
    if (IsDateOrTime(column))
        return null ? Quoted({}) : Quoted(WithSlashesAsHyphens(FieldText(query, index)));
    if (IsQuotedNumber(column))
        return null ? Quoted(QStringLiteral("0")) : Quoted(WithSlashesAsHyphens(FieldText(query, index)));
    return null ? Quoted({}) : WithFirstCommaAsStop(FieldText(query, index));
}

// The value of a right column in the login writer.
QString LoginValue(const fb::Query &query, int index)
{
    const fb::Column &column = query.column(index);
    if (query.isNull(index))
        return Quoted({});
    if (IsTextColumn(column))
        return Quoted(JsonSafeText(query.asString(index)));
    if (IsDateOrTime(column))
        return Quoted(WithSlashesAsHyphens(FieldText(query, index)));
    return WithFirstCommaAsStop(FieldText(query, index));
}

QString Member(const QString &name, const QString &value)
{
    return Quoted(name) + QLatin1Char(':') + value;
}

} // namespace

QString ReplaceFieldMarker(int n, const QString &value, const QString &sql)
{
    QString result = sql;
    return result.replace(QStringLiteral("/*FLD") + QString::number(n) + QStringLiteral("*/"), value,
                          Qt::CaseSensitive);
}

QString DataSetToJson(fb::Query &query)
{
    QStringList lines{QStringLiteral("[")};
    bool firstRow = true;
    while (query.next()) {
        // The separating comma opens a line instead of ending the one before, so no row needs to
        // know whether another follows. One row with a 32-bit A of 1 and a text B of x gives the
        // lines [, {, "A":"1", ,"B":"x", } and ]; no rows give just the two brackets.
        lines << (firstRow ? QStringLiteral("{") : QStringLiteral(",{"));
        firstRow = false;
        for (int i = 0; i < query.columnCount(); ++i) {
            const QString member = Member(query.column(i).name, RowValue(query, i));
            lines << (i == 0 ? member : QLatin1Char(',') + member);
        }
        lines << QStringLiteral("}");
    }
    lines << QStringLiteral("]");
    return lines.join(LineEnd) + LineEnd;
}

QString LoginRowsToJson(fb::Query &query)
{
    // These starting values are the answer when the query has no rows: USER_ID 0, an empty
    // USER_NAME and an empty USER_RIGHTS array.
    QString userId = QStringLiteral("0");
    QString userName;
    QStringList rights;
    bool firstRow = true;
    while (query.next()) {
        if (firstRow) {
            if (query.columnCount() > 0 && !query.isNull(0))
                userId = QString::number(query.asInt64(0));
            if (query.columnCount() > 1)
                userName = query.asString(1);
            firstRow = false;
        }
        QStringList members;
        for (int i = 2; i < query.columnCount(); ++i)
            members << Member(query.column(i).name, LoginValue(query, i));
        rights << QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return QLatin1Char('{') + Member(QStringLiteral("USER_ID"), userId) + QLatin1Char(',')
           + Member(QStringLiteral("USER_NAME"), Quoted(JsonSafeText(userName))) + QLatin1Char(',')
           + Member(QStringLiteral("USER_RIGHTS"), QLatin1Char('[') + rights.join(QLatin1Char(',')) + QLatin1Char(']'))
           + QLatin1Char('}');
}

// A one-pass reader that keeps flags instead of a stack. A pair grows in name and value, and
// pending collects the finished pairs of an object. Outside an array each pair becomes its own
// line, so {"a":1,"b":"x"} gives "a=1" and "b=x"; inside one the whole object becomes one line, so
// [{"a":1,"b":2}] gives "1. a=1, b=2".
QString JsonToParamLines(const QString &json)
{
    bool inArray = false;
    bool inObject = false;
    bool inQuotes = false;
    bool afterColon = false;
    QString name;
    QString value;
    QString pending;
    // Declared outside the loop and not reset at "[", so the numbering runs on when the text holds
    // a second array.
    int counter = 1;
    QStringList lines;

    const auto appendPair = [&] {
        if (!pending.isEmpty())
            pending += QStringLiteral(", ");
        pending += name + QLatin1Char('=') + value;
    };

    for (const QChar ch : json.trimmed()) {
        // Must come before the switch, so that brackets, colons and commas inside a quoted text
        // are not taken as structure.
        if (inQuotes && ch != u'"') {
            (afterColon ? value : name) += ch;
            continue;
        }
        switch (ch.unicode()) {
        case u'[':
            inArray = true;
            // A member whose value is an array gets a line of its own, as "items=", ahead of the
            // numbered lines of its objects.
            if (afterColon && pending.isEmpty()) {
                lines << name + QLatin1Char('=');
                name.clear();
                pending.clear();
                afterColon = false;
            }
            break;
        case u']':
            inArray = false;
            break;
        case u'{':
            inObject = true;
            break;
        case u'}':
            // The last pair of an object has no comma after it, so the closing brace has to add
            // it.
            appendPair();
            name.clear();
            value.clear();
            afterColon = false;
            inObject = false;
            if (inArray)
                lines << QString::number(counter++) + QStringLiteral(". ") + pending;
            else
                lines << pending;
            pending.clear();
            break;
        case u'"':
            inQuotes = !inQuotes;
            break;
        case u':':
            afterColon = true;
            break;
        default:
            // A comma counts only inside an object. The one between two objects of an array finds
            // inObject and afterColon both false and is dropped.
            if (ch == u',' && inObject) {
                appendPair();
                if (!inArray) {
                    lines << pending;
                    pending.clear();
                }
                name.clear();
                value.clear();
                afterColon = false;
            } else if (afterColon) {
                value += ch;
                // Trimming after each character removes the blanks and line breaks around an
                // unquoted value, such as a number or true.
                value = value.trimmed();
            }
            break;
        }
    }
    return lines.join(LineEnd);
}

QString JsonSafeText(const QString &text)
{
    QString result = text;
    // Replaces one character by one, so the length stays the same: C:\a "b" becomes C:/a 'b'. The
    // loop changes the copy, not the caller's text.
    for (QChar &ch : result) {
        if (ch == u'\\')
            ch = u'/';
        else if (ch == u'"')
            ch = u'\'';
        else if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            ch = u' ';
    }
    return result;
}

bool IsIdParamName(const QString &name)
{
    return name.contains(QStringLiteral("id"), Qt::CaseSensitive);
}

QString StripParamQuotes(const QString &value)
{
    // The size test keeps an empty quoted value, two marks and nothing else, as it is, while 'ab'
    // becomes ab.
    if (value.size() > 2 && value.front() == u'\'')
        return value.mid(1, value.size() - 2);
    return value;
}

QString StoreDocTypeList(const QList<int> &types)
{
    QStringList members;
    // Walking the range instead of the list gives the order and drops duplicates and other
    // numbers: 8, 1, 1, 12 becomes "1,8".
    for (int type = 0; type <= 8; ++type) {
        if (types.contains(type))
            members << QString::number(type);
    }
    return members.isEmpty() ? QStringLiteral("0") : members.join(QLatin1Char(','));
}
