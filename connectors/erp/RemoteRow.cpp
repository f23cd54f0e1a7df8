/*
 * Reads and writes the RM_DATA bytes of single REMOTE rows inside the caller's transaction, which
 * neither function commits.
 */
#include "RemoteRow.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

std::optional<QByteArray> ReadRemoteData(fb::Transaction &transaction, int id)
{
    fb::Query query(&transaction, QStringLiteral("SELECT RM_DATA FROM REMOTE WHERE RM_ID = :RM_ID"));
    query.setParam(QStringLiteral("RM_ID"), id);
    query.execute();
    if (!query.next())
        return std::nullopt;
    // A row whose data is NULL gives an empty array, so callers can tell it from a row that does
    // not exist.
    return query.isNull(0) ? QByteArray() : query.asBytes(0);
}

void WriteRemoteData(fb::Transaction &transaction, int id, const QByteArray &data)
{
    fb::Query query(&transaction,
                    QStringLiteral("UPDATE OR INSERT INTO REMOTE (RM_ID, RM_DATA) VALUES (:RM_ID, :RM_DATA) "
                                   "MATCHING (RM_ID)"));
    query.setParam(QStringLiteral("RM_ID"), id);
    query.setParam(QStringLiteral("RM_DATA"), data);
    query.execute();
}
