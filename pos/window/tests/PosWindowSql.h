#pragma once

#include "core/data/DataMod.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"

#include <QString>
#include <QVariant>

// Statements of the sales window tests on the main transaction, each committed
// so that the window's own transactions see it.
inline void Exec(const QString &sql, const QVariantMap &params = {})
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

inline QVariant Value(const QString &sql, const QVariantMap &params = {})
{
    DataMod->IBTransaction.commitRetaining();
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

// The rows of table (a table name, optionally followed by a condition).
inline int Count(const QString &table)
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}
