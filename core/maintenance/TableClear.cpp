/*
 * Deletes the rows of the listed tables and then sets their generators to 0. Both passes walk the
 * same list from clearSteps() on the database's default transaction, with a retaining commit after
 * each. Work already pending on that transaction is committed or rolled back together with the
 * deletes.
 */
#include "TableClear.h"

#include <core/data/IBData.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <QStringList>

namespace {

struct ClearStep
{
    const char16_t *table;
    QStringList generators;
};

// The list order is the order of the deletes. Generator names are written out because they do not
// follow from the table name, as with ITEMCOMPONENT and ITEMCOMPO_SEQ.
const QList<ClearStep> &clearSteps()
{
    static const QList<ClearStep> steps = {
        {u"TRACELOG", {}},
        {u"ITEMSALE", {QStringLiteral("ITEMSALE_SEQ")}},
        {u"RECEIPT", {QStringLiteral("RECEIPT_SEQ")}},
        {u"PAYMENT", {QStringLiteral("PAYMENT_SEQ")}},
        {u"SYNCHRO", {}},
        {u"ITEMPRICE", {QStringLiteral("ITEMPRICE_SEQ"), QStringLiteral("PRICEVER_SEQ")}},
        {u"ITEMCOMPONENT", {QStringLiteral("ITEMCOMPO_SEQ")}},
        {u"ITEM", {QStringLiteral("ITEM_SEQ"), QStringLiteral("ITEM_VER")}},
        {u"ACCOUNT", {QStringLiteral("ACCOUNT_SEQ"), QStringLiteral("ACCOUNT_VER")}},
    };
    return steps;
}

void runStatement(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, sql);
    query.execute();
}

} // namespace

bool ClearApplicationTables(TIBData &database, QString &error)
{
    error.clear();
    fb::Transaction &transaction = database.IBTransaction;
    try {
        if (!transaction.isActive())
            transaction.start();
        for (const ClearStep &step : clearSteps())
            runStatement(transaction, QStringLiteral("DELETE FROM ") + QString::fromUtf16(step.table));
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &failure) {
        error = TranslateIBError(failure.message(), failure.sqlCode());
        try {
            // When start() itself failed there is no transaction to roll back.
            if (transaction.isActive())
                transaction.rollbackRetaining();
        } catch (const std::exception &) {
            // The failed delete is the error to report.
        }
        return false;
    }
    try {
        // The retaining commit left the transaction active, so these statements need no new start.
        // Tables without generators are passed over.
        for (const ClearStep &step : clearSteps()) {
            for (const QString &generator : step.generators)
                runStatement(transaction, QStringLiteral("SET GENERATOR %1 TO 0").arg(generator));
        }
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &failure) {
        error = TranslateIBError(failure.message(), failure.sqlCode());
        return false;
    }
    return true;
}
