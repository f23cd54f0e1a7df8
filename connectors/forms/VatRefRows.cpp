#include "VatRefRows.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

namespace {
constexpr int ErpCodeLength = 15;
}

QList<VatRefRow> ReadVatRefRows(fb::Transaction &transaction, int kind)
{
    QList<VatRefRow> rows;
    const auto query = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT V.VAT_ID, V.VAT_CODE, V.VAT_DATA, "
                       "(SELECT FIRST 1 R.VR_DATA FROM VATREF R WHERE R.RM_ID = :RM_ID AND R.VAT_ID = V.VAT_ID "
                       "ORDER BY R.VR_ID) FROM VAT V ORDER BY V.VAT_ID"),
        {{QStringLiteral("RM_ID"), kind}});
    while (query->next())
        rows.append({int(query->asInt64(0)), query->asString(1).trimmed(), query->asDouble(2),
                     query->asString(3)});
    return rows;
}

void StoreVatRef(fb::Transaction &transaction, int kind, int vatId, const QString &erpCode)
{
    const QVariantMap params{{QStringLiteral("RM_ID"), kind},
                             {QStringLiteral("VAT_ID"), vatId},
                             {QStringLiteral("VR_DATA"), erpCode.left(ErpCodeLength)}};
    const auto update = fb::SelectRows(
        transaction,
        QStringLiteral("UPDATE VATREF SET VR_DATA = :VR_DATA WHERE RM_ID = :RM_ID AND VAT_ID = :VAT_ID"), params);
    if (update->rowsAffected() > 0)
        return;
    fb::SelectRows(transaction,
                   QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VAT_ID, VR_DATA) "
                                  "VALUES (GEN_ID(VATREF_SEQ, 1), :RM_ID, :VAT_ID, :VR_DATA)"),
                   params);
}

void ResetVatRefs(fb::Transaction &transaction, int kind)
{
    for (const VatRefRow &row : ReadVatRefRows(transaction, kind))
        StoreVatRef(transaction, kind, row.VatId, row.VatCode);
}
