#include "LocalItems.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QStringList>

bool StoreSynchroLocalItems(fb::Transaction &transaction, bool on)
{
    QStringList statements;
    if (on)
        statements << QStringLiteral("UPDATE ITEM SET IT_LOCAL = 'T'") << QStringLiteral("UPDATE ITEMPRICE SET IP_LOCAL = 'T'");
    statements << QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('SYNCHRO_LOCAL_ITEMS', :VALUE) "
                                 "MATCHING (PRM_NAME)");
    try {
        if (!transaction.isActive())
            transaction.start();
        for (const QString &sql : std::as_const(statements)) {
            fb::Query query(&transaction, sql);
            if (sql.contains(u':'))
                query.setParam(QStringLiteral("VALUE"), on ? QStringLiteral("T") : QStringLiteral("F"));
            query.execute();
        }
        transaction.commitRetaining();
        return true;
    } catch (const std::exception &) {
        try {
            transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
        return false;
    }
}
