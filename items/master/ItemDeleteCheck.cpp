/*
 * Refuses to delete an item whose price rows are used by document lines, and tells the user why.
 */
#include "ItemDeleteCheck.h"

#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

bool ItemHasMovements(fb::Transaction &transaction, int itemId)
{
    // MIN returns one row even when nothing matches, so a Null value, not a missing row, means no
    // document lines.
    const QVariant first = fb::SelectValue(transaction,
        QStringLiteral("SELECT MIN(S.IS_ID) FROM ITEMPRICE IP JOIN ITEMSALE S ON S.IP_ID = IP.IP_ID "
                       "WHERE IP.IT_ID = :IT_ID"),
        { { QStringLiteral("IT_ID"), itemId } });
    return first.isValid() && !first.isNull();
}

bool ItemMayBeDeleted(fb::Transaction &transaction, int itemId)
{
    if (!ItemHasMovements(transaction, itemId))
        return true;
    ShowMessageKind(
        QCoreApplication::translate("TItemForm", "Το είδος έχει κινηθεί. Δεν διαγράφεται"), QString(), MessageIcon::Information);
    return false;
}
