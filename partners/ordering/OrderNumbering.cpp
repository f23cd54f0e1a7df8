/*
 * Raises a profile's order counter, formats numbers and picks the one to store.
 */
#include "OrderNumbering.h"

#include <core/db/fbquery.h>

#include <QVariant>

QString FormatOrderNumber(int number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

int TakeOrderNumber(fb::Transaction &transaction, int profileId)
{
    // A null counter counts as 0, so the first number is 1; no matching row yields no value and
    // thus -1.
    const QVariant value = fb::SelectValue(
        transaction,
        QStringLiteral("UPDATE ORDERPARAM SET ORP_NUMBER = COALESCE(ORP_NUMBER, 0) + 1 WHERE ORP_ID = :ORP_ID "
                       "RETURNING ORP_NUMBER"),
        {{QStringLiteral("ORP_ID"), profileId}});
    return value.isValid() && !value.isNull() ? value.toInt() : -1;
}

QString OrderNumberToStore(const QString &current, const QString &shown, int taken)
{
    // Blanks around the number do not count as typing over it.
    if (taken < 0 || current.trimmed() != shown.trimmed())
        return current;
    return FormatOrderNumber(taken);
}
