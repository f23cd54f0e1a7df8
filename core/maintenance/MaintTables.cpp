/*
 * Names the main tables with their translated captions and counts their rows. The list fixes both
 * the order of the counts and the order in which a window shows them.
 */
#include "MaintTables.h"

#include <core/db/fbquery.h>

#include <QCoreApplication>

QList<TMaintTable> MaintenanceTables()
{
    // Captions are translated at each call, so a new list follows the translator installed at that
    // time.
    const auto tr = [](const char *text) { return QCoreApplication::translate("MaintTables", text); };
    return {
        {QStringLiteral("ITEM"), tr("Είδη")},
        {QStringLiteral("ITEMPRICE"), tr("Τιμές ειδών")},
        {QStringLiteral("RECEIPT"), tr("Παραστατικά")},
        {QStringLiteral("ITEMSALE"), tr("Κινήσεις ειδών")},
        {QStringLiteral("PAYMENT"), tr("Κινήσεις πληρωμών")},
        {QStringLiteral("ACCOUNT"), tr("Λογαριασμοί")},
    };
}

QList<TTableCount> CountMaintenanceTables(fb::Transaction &transaction)
{
    QList<TTableCount> counts;
    const QList<TMaintTable> tables = MaintenanceTables();
    for (const TMaintTable &table : tables) {
        // A table name cannot be a bound parameter, so it is put into the SQL text.
        const QVariant rows = fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM %1 ").arg(table.table));
        counts.append({table.caption, rows.toLongLong()});
    }
    return counts;
}
