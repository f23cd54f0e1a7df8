/*
 * Replaces a work table through two DDL statements run in one loop, so a failing DROP does not
 * keep the CREATE from running.
 */
#include "StagingTable.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <exception>

void RecreateStagingTable(fb::Transaction &transaction, const QString &table, const QString &createSql)
{
    // Work the caller has pending is committed here, out of reach of the rollbacks below.
    if (transaction.isActive())
        transaction.commit();
    for (const QString &sql : {QString(QStringLiteral("DROP TABLE ") + table), createSql}) {
        transaction.start();
        try {
            fb::ExecuteWrite(transaction, sql);
            transaction.commit();
        } catch (const std::exception &) {
            transaction.rollback();
        }
    }
    transaction.start();
}
