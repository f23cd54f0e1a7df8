/*
 * Adds figures to the period totals with two MERGE statements, one for item rows and one for
 * account rows. Each call gets its statement from Impl::query, which creates and prepares it on
 * first use, then sets the parameters and executes it. The statements belong to the transaction
 * given to the constructor, which must stay alive while rows are added. Since figures are added
 * and not replaced, repeating a call counts them twice.
 */
#include "TotalRows.h"

#include <core/db/fbquery.h>

namespace {

// IS NOT DISTINCT FROM lets a null IP_ID match a stored null; with a plain = it would never match
// and every such call would insert another row. COALESCE is needed because null plus a number is
// null. The casts give the bare parameters a type and round to three decimals, so 1.2346 is added
// as 1.235. On a match IT_BARCODE takes the latest call's value.
const char16_t ItemMergeSql[] =
    u"MERGE INTO ITEMPTOTAL T USING (SELECT CAST(:IP_ID AS INTEGER) AS IP_ID, CAST(:IT_ID AS INTEGER) AS IT_ID, "
    u"CAST(:ITL_TYPE AS INTEGER) AS ITL_TYPE, "
    u"CAST(:FP_ID AS INTEGER) AS FP_ID, CAST(:WH_ID AS INTEGER) AS WH_ID, CAST(:Q1 AS NUMERIC(18,3)) AS Q1, "
    u"CAST(:Q2 AS NUMERIC(18,3)) AS Q2, CAST(:V1 AS NUMERIC(18,3)) AS V1, CAST(:V2 AS NUMERIC(18,3)) AS V2, "
    u"CAST(:NVIQ AS NUMERIC(12,3)) AS NVIQ, CAST(:NVOQ AS NUMERIC(12,3)) AS NVOQ, "
    u"CAST(:IT_BARCODE AS VARCHAR(25)) AS IT_BARCODE FROM RDB$DATABASE) S "
    u"ON T.IP_ID IS NOT DISTINCT FROM S.IP_ID AND T.ITL_TYPE = S.ITL_TYPE AND T.WH_ID = S.WH_ID "
    u"AND T.FP_ID = S.FP_ID "
    u"WHEN MATCHED THEN UPDATE SET ITL_Q1 = COALESCE(T.ITL_Q1, 0) + S.Q1, ITL_Q2 = COALESCE(T.ITL_Q2, 0) + S.Q2, "
    u"ITL_V1 = COALESCE(T.ITL_V1, 0) + S.V1, ITL_V2 = COALESCE(T.ITL_V2, 0) + S.V2, "
    u"ITL_NVIQ = COALESCE(T.ITL_NVIQ, 0) + S.NVIQ, ITL_NVOQ = COALESCE(T.ITL_NVOQ, 0) + S.NVOQ, "
    u"IT_BARCODE = S.IT_BARCODE "
    u"WHEN NOT MATCHED THEN INSERT (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, "
    u"ITL_NVIQ, ITL_NVOQ, IT_BARCODE) VALUES (S.IP_ID, S.IT_ID, S.ITL_TYPE, S.FP_ID, S.WH_ID, S.Q1, S.Q2, S.V1, "
    u"S.V2, S.NVIQ, S.NVOQ, S.IT_BARCODE)";

// A row with ATL_V1 of 100 that gets 25 ends at 125. A plain = is enough for this key, as
// AddAccountRow passes three integers that can't be null.
const char16_t AccountMergeSql[] =
    u"MERGE INTO ACCOUNTTOTAL T USING (SELECT CAST(:ACC_ID AS INTEGER) AS ACC_ID, CAST(:ATL_TYPE AS INTEGER) AS "
    u"ATL_TYPE, CAST(:FP_ID AS INTEGER) AS FP_ID, "
    u"CAST(:V1 AS NUMERIC(18,3)) AS V1, CAST(:V2 AS NUMERIC(18,3)) AS V2, CAST(:TZR AS NUMERIC(18,3)) AS TZR "
    u"FROM RDB$DATABASE) S ON T.ACC_ID = S.ACC_ID AND T.ATL_TYPE = S.ATL_TYPE AND T.FP_ID = S.FP_ID "
    u"WHEN MATCHED THEN UPDATE SET ATL_V1 = COALESCE(T.ATL_V1, 0) + S.V1, ATL_V2 = COALESCE(T.ATL_V2, 0) + S.V2, "
    u"ATL_TZR = COALESCE(T.ATL_TZR, 0) + S.TZR "
    u"WHEN NOT MATCHED THEN INSERT (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) "
    u"VALUES (S.ACC_ID, S.ATL_TYPE, S.FP_ID, S.V1, S.V2, S.TZR)";

} // namespace

struct TTotalRows::Impl
{
    explicit Impl(fb::Transaction &transaction) : transaction(transaction) {}

    fb::Transaction &transaction;
    // Both stay null until the first row of their kind, so an object that writes item rows alone
    // never prepares the account statement.
    std::unique_ptr<fb::Query> itemMerge;
    std::unique_ptr<fb::Query> accountMerge;

    // The text is used just when the slot is empty, so a slot must be paired with the same
    // statement in every call.
    fb::Query &query(std::unique_ptr<fb::Query> &slot, const char16_t *sql)
    {
        if (!slot) {
            slot = std::make_unique<fb::Query>(&transaction, QString::fromUtf16(sql));
            slot->prepare();
        }
        return *slot;
    }
};

TTotalRows::TTotalRows(fb::Transaction &transaction) : m(std::make_unique<Impl>(transaction)) {}

// Defined here, where Impl is complete, because unique_ptr can't delete an incomplete type.
TTotalRows::~TTotalRows() = default;

void TTotalRows::AddItemRow(int type, int fpId, const QVariant &ipId, const QVariant &itId, int whId,
                            const TItemTotalAmounts &amounts, const QString &barcode)
{
    // The same statement object serves every call, so each parameter is set anew before it
    // executes.
    fb::Query &merge = m->query(m->itemMerge, ItemMergeSql);
    merge.setParam(QStringLiteral("IP_ID"), ipId);
    merge.setParam(QStringLiteral("IT_ID"), itId);
    merge.setParam(QStringLiteral("ITL_TYPE"), type);
    merge.setParam(QStringLiteral("FP_ID"), fpId);
    merge.setParam(QStringLiteral("WH_ID"), whId);
    merge.setParam(QStringLiteral("Q1"), amounts.Q1);
    merge.setParam(QStringLiteral("Q2"), amounts.Q2);
    merge.setParam(QStringLiteral("V1"), amounts.V1);
    merge.setParam(QStringLiteral("V2"), amounts.V2);
    merge.setParam(QStringLiteral("NVIQ"), amounts.NVIQ);
    merge.setParam(QStringLiteral("NVOQ"), amounts.NVOQ);
    merge.setParam(QStringLiteral("IT_BARCODE"), barcode.isEmpty() ? QVariant() : QVariant(barcode));
    merge.execute();
}

void TTotalRows::AddAccountRow(int type, int fpId, int accId, double v1, double v2, double tzr)
{
    fb::Query &merge = m->query(m->accountMerge, AccountMergeSql);
    merge.setParam(QStringLiteral("ACC_ID"), accId);
    merge.setParam(QStringLiteral("ATL_TYPE"), type);
    merge.setParam(QStringLiteral("FP_ID"), fpId);
    merge.setParam(QStringLiteral("V1"), v1);
    merge.setParam(QStringLiteral("V2"), v2);
    merge.setParam(QStringLiteral("TZR"), tzr);
    merge.execute();
}
