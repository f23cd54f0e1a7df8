/*
 * Runs small groups of database updates that must succeed or fail as one. Both public functions
 * only build their statements and leave the transaction work and the error handling to
 * ExecuteTogether.
 */
#include "LocalItems.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QStringList>

namespace {

// Runs the statements (":VALUE" takes value) and commits them together (retaining);
// an error rolls all of them back and gives false.
bool ExecuteTogether(fb::Transaction &transaction, const QStringList &statements, const QString &value = QString())
{
    try {
        // A transaction that is already active is used as it is, so changes the caller made in it
        // earlier are committed or rolled back along with these statements.
        if (!transaction.isActive())
            transaction.start();
        for (const QString &sql : statements) {
            fb::Query query(&transaction, sql);
            // Only a statement with a placeholder gets the parameter; the plain UPDATE statements
            // have none to set.
            if (sql.contains(u':'))
                query.setParam(QStringLiteral("VALUE"), value);
            query.execute();
        }
        transaction.commitRetaining();
        return true;
    } catch (const std::exception &) {
        // A rollback that fails as well must not escape, since callers are told of errors only by
        // the false result.
        try {
            transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
        return false;
    }
}

} // namespace

bool StoreSynchroLocalItems(fb::Transaction &transaction, bool on)
{
    QStringList statements;
    // Switching off changes only the setting; rows marked earlier keep their 'T'.
    if (on)
        statements << QStringLiteral("UPDATE ITEM SET IT_LOCAL = 'T'") << QStringLiteral("UPDATE ITEMPRICE SET IP_LOCAL = 'T'");
    statements << QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('SYNCHRO_LOCAL_ITEMS', :VALUE) "
                                 "MATCHING (PRM_NAME)");
    return ExecuteTogether(transaction, statements, on ? QStringLiteral("T") : QStringLiteral("F"));
}

bool ResetBarcodeInform(fb::Transaction &transaction)
{
    return ExecuteTogether(transaction, {QStringLiteral("UPDATE ITEMPRICE SET IP_INFORM = 'F'")});
}
