/*
 * Appends search conditions to a WHERE text that the caller owns. Typed text is checked against
 * the database's character set and quoted, while numbers go in unquoted after a pattern check. The
 * builders all end in AddCondition, which places the " AND ", so they can be called in any order
 * on the same text. Field names, operators and expressions are inserted as given and must come
 * from the program, not from typed input.
 */
#include "sqlconditions.h"

#include "storabletext.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool hasWildcard(const QString &value)
{
    return value.contains(u'%') || value.contains(u'_');
}

QString withSqlWildcards(QString value)
{
    return value.replace(u'*', u'%');
}

// The literal arrives in the connection's character set; it is cast to the
// database's Greek set first, because the collation belongs to that set.
QString greekUpper(const QString &literal)
{
    // The literal less its two outer quotes. Doubled inner quotes count twice, so the length can
    // be too long but not too short: 'O''N' gives 4 for three characters. An empty literal still
    // gets 1, as a VARCHAR needs a positive length.
    const qsizetype length = std::max<qsizetype>(1, literal.size() - 2);
    return u"UPPER(CAST(" + literal + u" AS VARCHAR(" + QString::number(length)
           + u") CHARACTER SET WIN1253) COLLATE PXW_GREEK)";
}

QString firebirdDate(const QDate &date)
{
    return SqlQuoted(date.toString(u"dd.MM.yyyy"));
}

} // namespace

QString SqlQuoted(const QString &value)
{
    CheckStorableText(value, QString());
    QString escaped = value;
    escaped.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

void AddCondition(QString &condition, const QString &expression)
{
    if (!condition.isEmpty())
        condition += u" AND ";
    condition += expression + u' ';
}

void AddEqualsCondition(QString &condition, const QString &value, const QString &field)
{
    // \z: "$" would also let a final line break through.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?\\z"));
    // Anything else is dropped without a message: "-3.5" is added, ".5" and "1,5" are not.
    if (value.isEmpty() || !number.match(value).hasMatch())
        return;
    AddCondition(condition, field + u'=' + value);
}

void BuildLikeCondition(QString &condition, const QString &field, const QString &op, const QString &value)
{
    if (value.isEmpty())
        return;
    // Checked here first because SqlQuoted would raise the error without a field name.
    CheckStorableText(value, field);
    QString comparison = op;
    QString literal = SqlQuoted(withSqlWildcards(value));
    // A typed "_" counts as a wildcard too, so "A_1" with "=" also becomes a LIKE.
    if (hasWildcard(withSqlWildcards(value))) {
        const QString trimmed = op.trimmed();
        if (trimmed == u"=") {
            comparison = QStringLiteral(" LIKE ");
        } else if (trimmed == u"<>") {
            comparison = QStringLiteral(" NOT LIKE ");
        } else if (trimmed == u"is") {
            comparison = QStringLiteral(" IS ");
            literal = QStringLiteral(" NULL ");
        }
    }
    // IS NULL has no typed literal to cast, so it takes the plain form whatever the field is
    // called.
    const bool isNull = comparison == u" IS ";
    if (isNull || field.toUpper().contains(u"CODE"))
        AddCondition(condition, field + comparison + literal);
    else
        AddCondition(condition, u"UPPER(" + field + u" COLLATE PXW_GREEK)" + comparison + greekUpper(literal));
}

void AddRangeCondition(QString &condition, const QString &fromValue, const QString &toValue, const QString &field)
{
    // Both ends are checked before either is appended, so an error leaves condition as it was.
    CheckStorableText(fromValue, field);
    CheckStorableText(toValue, field);
    const QString from = withSqlWildcards(fromValue);
    const QString to = withSqlWildcards(toValue);
    // "AB*" gives LIKE 'AB%', while "AB" gives >='AB'.
    if (!from.isEmpty())
        AddCondition(condition, field + (hasWildcard(from) ? QStringLiteral(" LIKE ") : QStringLiteral(">="))
                                    + SqlQuoted(from));
    if (!to.isEmpty() && !hasWildcard(to))
        AddCondition(condition, field + u"<=" + SqlQuoted(to));
}

void AddDateRangeCondition(QString &condition, const QString &field, const QDate &fromDate, const QDate &toDate)
{
    if (fromDate.isValid())
        AddCondition(condition, field + u">= " + firebirdDate(fromDate));
    if (toDate.isValid())
        AddCondition(condition, field + u"<= " + firebirdDate(toDate));
}
