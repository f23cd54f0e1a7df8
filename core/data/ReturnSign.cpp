/*
 * Builds SQL text that decides whether a document, line or payment counts with a plus or a minus.
 * Everything rests on one condition, GivesBackSql, applied to the factor columns of a kind. The
 * Sign functions combine it for sums that also multiply by the own kind's factors, the Direction
 * functions for sums that do not, so the two families are not interchangeable.
 */
#include "ReturnSign.h"

#include <QStringList>

bool GivesBack(std::initializer_list<int> factors)
{
    // Stays false for an empty list or one of zeros only: such a kind moves nothing and so gives
    // nothing back.
    bool negative = false;
    for (const int factor : factors) {
        if (factor > 0)
            return false;
        negative = negative || factor < 0;
    }
    return negative;
}

namespace {

// Whether the factors (columns of alias) give back: none positive, one negative.
QString GivesBackSql(const QString &alias, std::initializer_list<const char *> columns)
{
    QStringList factors;
    // MAXVALUE and MINVALUE return NULL as soon as one argument is NULL, so a missing factor
    // counts as 0. Factors -1 and 0 give a maximum of 0 and a minimum of -1, which is true; 1 and
    // -1 fail on the maximum.
    for (const char *column : columns)
        factors << QStringLiteral("COALESCE(%1.%2, 0)").arg(alias, QLatin1String(column));
    const QString list = factors.join(QStringLiteral(", "));
    return QStringLiteral("(MAXVALUE(%1) <= 0 AND MINVALUE(%1) < 0)").arg(list);
}

QString PayKindGivesBackSql(const QString &payKind)
{
    return GivesBackSql(payKind, {"PK_AC_DF", "PK_AC_CF"});
}

// The direction over the document kind and the own kind's "gives back" condition.
QString DirectionSql(const QString &documentKind, const QString &ownGivesBack)
{
    // A DK_CANC_F of -1 on a kind that gives back yields -1 * -1 = 1.
    return QStringLiteral("(COALESCE(%1.DK_CANC_F, 1) * (CASE WHEN %2 OR %3 THEN -1 ELSE 1 END))")
        .arg(documentKind, ReturningKindSql(documentKind), ownGivesBack);
}

} // namespace

QString ReturningKindSql(const QString &kind)
{
    return GivesBackSql(kind, {"DK_AC_DF", "DK_AC_CF", "DK_ST_IVF", "DK_ST_OVF", "DK_ST_IQF", "DK_ST_OQF", "DK_ST_NVIF",
                               "DK_ST_NVOF"});
}

QString ReturnSignSql(const QString &documentKind, const QString &lineKind)
{
    // A line whose own kind gives back already has negative factors; negating it again would turn
    // it positive.
    return QStringLiteral("(CASE WHEN %1 AND NOT %2 THEN -1 ELSE 1 END)")
        .arg(ReturningKindSql(documentKind), ReturningKindSql(lineKind));
}

QString PaymentReturnSignSql(const QString &documentKind, const QString &payKind)
{
    return QStringLiteral("(CASE WHEN %1 AND NOT %2 THEN -1 ELSE 1 END)")
        .arg(ReturningKindSql(documentKind), PayKindGivesBackSql(payKind));
}

QString LineSignSql(const QString &documentKind, const QString &lineKind)
{
    // A document whose kind is not found counts as 0 here and drops out of the sum, while
    // DirectionSql takes 1.
    return QStringLiteral("(COALESCE(%1.DK_CANC_F, 0) * %2)").arg(documentKind, ReturnSignSql(documentKind, lineKind));
}

QString PaymentSignSql(const QString &documentKind, const QString &payKind)
{
    return QStringLiteral("(COALESCE(%1.DK_CANC_F, 0) * %2)")
        .arg(documentKind, PaymentReturnSignSql(documentKind, payKind));
}

QString LineDirectionSql(const QString &documentKind, const QString &lineKind)
{
    return DirectionSql(documentKind, ReturningKindSql(lineKind));
}

QString PaymentDirectionSql(const QString &documentKind, const QString &payKind)
{
    return DirectionSql(documentKind, PayKindGivesBackSql(payKind));
}
