#include "SettledVersion.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// A read that met a row version of a transaction still open.
bool IsOpenRowConflict(const fb::DatabaseError &error)
{
    // deadlock (read conflicts with concurrent update), lock conflict, update conflict.
    static constexpr std::array<long, 3> codes { 335544336L, 335544345L, 335544451L };
    return std::find(codes.begin(), codes.end(), error.gdsCode()) != codes.end();
}

void CheckName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw fb::UsageError(QStringLiteral("Not a column or table name: ") + name);
}

} // namespace

qint64 SettledVersion(
    fb::Connection &connection, const QString &table, const QString &versionField, qint64 last)
{
    CheckName(table);
    CheckName(versionField);
    // Read committed without record versions and without waiting: an uncommitted
    // row is not passed over but stops the read with a conflict.
    fb::Transaction transaction(&connection);
    transaction.setParams({ QStringLiteral("read_committed"), QStringLiteral("no_rec_version"),
        QStringLiteral("nowait"), QStringLiteral("read") });
    transaction.start();
    fb::Query query(&transaction,
        QStringLiteral("SELECT %2 FROM %1 WHERE %2 > :LAST ORDER BY %2").arg(table, versionField));
    // Only a read in index order stops right at the open row; a sorted read meets
    // it before it hands over any row.
    const bool inVersionOrder = !query.plan().contains(QLatin1String("SORT"));
    query.setParam(QStringLiteral("LAST"), last);
    qint64 settled = last;
    try {
        query.execute();
        while (query.next())
            settled = query.asInt64(0);
    } catch (const fb::DatabaseError &error) {
        if (!IsOpenRowConflict(error))
            throw;
        if (!inVersionOrder)
            settled = last;
    }
    query.close();
    if (transaction.isActive())
        transaction.rollback();
    return settled;
}
