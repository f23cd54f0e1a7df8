/*
 * Writes a chosen set of changes to a list of price rows and their items, as one unit of work.
 * ApplyMassItemChanges opens the transaction if needed, passes the rows one by one to RunRow, and
 * commits at the end or rolls back on an exception. RunRow issues a separate statement for each
 * change that holds a value, some on ITEMPRICE by IP_ID and others on ITEM by IT_ID. The order
 * inside RunRow matters, since the price-list step copies a row that earlier steps may have just
 * updated.
 */
#include "MassItemChange.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

namespace massitemchange {

void Run(fb::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    fb::ExecuteWrite(transaction, sql, params);
}

bool Exists(fb::Transaction &transaction, const QString &barcode, int priceList)
{
    // Only whether a row came back matters: an invalid value is taken as no price row for this
    // barcode and price list.
    return fb::SelectValue(transaction,
                           QStringLiteral("select ip_id from itemprice where it_barcode = :it_barcode and "
                                          "acc_priceid = :acc_priceid"),
                           {{QStringLiteral("it_barcode"), barcode}, {QStringLiteral("acc_priceid"), priceList}})
        .isValid();
}

void RunRow(fb::Transaction &transaction, const TMassItemRow &row, const TMassItemChanges &changes,
            const QDateTime &updateTime)
{
    const QString ipId = QStringLiteral("IP_ID");
    const QString itId = QStringLiteral("IT_ID");
    // For an item without a price row IpId is Null, and IP_ID = NULL matches nothing in SQL, so
    // only the ITEM update takes effect. The same holds for the department.
    if (changes.Vat) {
        Run(transaction,
            QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = :VAT_CODE, IP_UPDATETIME = :IP_UPDATETIME, "
                           "IP_VERSION = GEN_ID(PRICEVER_SEQ,1) WHERE IP_ID = :IP_ID AND "
                           "VAT_CODE <> :VAT_CODE"),
            {{QStringLiteral("VAT_CODE"), changes.Vat->first}, {QStringLiteral("IP_UPDATETIME"), updateTime},
             {ipId, row.IpId}});
        Run(transaction, QStringLiteral("UPDATE ITEM SET VAT_ID = :VAT_ID WHERE IT_ID = :IT_ID"),
            {{QStringLiteral("VAT_ID"), changes.Vat->second}, {itId, row.ItId}});
    }
    if (changes.Department) {
        // The IS NULL test is needed because DP_NO <> :DPNO is not true for a NULL DP_NO, and such
        // a row would never get its first department.
        Run(transaction,
            QStringLiteral("UPDATE ITEMPRICE SET DP_NO = :DPNO, IP_UPDATETIME = :IP_UPDATETIME, "
                           "IP_VERSION = GEN_ID(PRICEVER_SEQ,1) WHERE IP_ID = :IP_ID AND (DP_NO <> :DPNO OR DP_NO IS NULL)"),
            {{QStringLiteral("DPNO"), *changes.Department}, {QStringLiteral("IP_UPDATETIME"), updateTime},
             {ipId, row.IpId}});
        Run(transaction, QStringLiteral("UPDATE ITEM SET DP_NO = :DPNO WHERE IT_ID = :IT_ID"),
            {{QStringLiteral("DPNO"), *changes.Department}, {itId, row.ItId}});
    }
    // The array counts from 0 and the columns from 1, so Features[0] goes to IF1_ID and
    // Features[3] to IF4_ID.
    for (int n = 0; n < 4; ++n)
        if (changes.Features[n])
            Run(transaction, QStringLiteral("UPDATE ITEM SET IF%1_ID=:IF_ID WHERE IT_ID=:IT_ID").arg(n + 1),
                {{QStringLiteral("IF_ID"), *changes.Features[n]}, {itId, row.ItId}});
    if (changes.GlGroup)
        Run(transaction, QStringLiteral("UPDATE ITEM SET IGG_ID = :IGG_ID WHERE IT_ID = :IT_ID"),
            {{QStringLiteral("IGG_ID"), *changes.GlGroup}, {itId, row.ItId}});
    // Runs after the VAT and department steps so that the copy takes their new values. The Exists
    // check sees rows inserted earlier in this transaction, so a barcode listed twice gets one new
    // row. The copy keeps the source's price and is valid from the working date.
    if (changes.PriceList && !row.IpId.isNull() && !Exists(transaction, row.Barcode, *changes.PriceList))
        Run(transaction,
            QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, DP_NO, "
                           "IP_PRICE, IP_DATEVALID1, ACC_PRICEID) SELECT GEN_ID(ITEMPRICE_SEQ,1), IT_ID, IT_BARCODE, "
                           "IT_DESC, IT_DESC2, VAT_CODE, DP_NO, IP_PRICE, :IP_DATEVALID1, :ACC_PRICEID "
                           "FROM ITEMPRICE IP1 WHERE IP1.IP_ID = :IP_ID"),
            {{QStringLiteral("IP_DATEVALID1"), updateTime.date()}, {QStringLiteral("ACC_PRICEID"), *changes.PriceList},
             {ipId, row.IpId}});
    // No comparison with the old mark here, so the row gets a new version even when the mark stays
    // the same.
    if (changes.BranchMark)
        Run(transaction,
            QStringLiteral("UPDATE ITEMPRICE SET IP_INFORM = :IP_INFORM, IP_VERSION = GEN_ID(PRICEVER_SEQ,1) "
                           "WHERE IP_ID = :IP_ID"),
            {{QStringLiteral("IP_INFORM"), *changes.BranchMark ? QStringLiteral("T") : QStringLiteral("F")},
             {ipId, row.IpId}});
    if (changes.Markups) {
        if (changes.RetailMarkup)
            Run(transaction, QStringLiteral("UPDATE ITEM SET IT_MARKUP = :IT_MARKUP WHERE IT_ID = :IT_ID"),
                {{QStringLiteral("IT_MARKUP"), *changes.RetailMarkup}, {itId, row.ItId}});
        if (changes.WholesaleMarkup)
            Run(transaction, QStringLiteral("UPDATE ITEM SET IT_WHMARKUP = :IT_WHMARKUP WHERE IT_ID = :IT_ID"),
                {{QStringLiteral("IT_WHMARKUP"), *changes.WholesaleMarkup}, {itId, row.ItId}});
    }
    if (changes.ItemType) {
        Run(transaction, QStringLiteral("UPDATE ITEM SET ITT_ID = :ITT_ID WHERE IT_ID = :IT_ID"),
            {{QStringLiteral("ITT_ID"), *changes.ItemType}, {itId, row.ItId}});
        // Goes by IT_ID, so it reaches every price row of the item, not just the listed one. The
        // price-list copy above leaves ITT_ID out, and coming after it lets this step fill the new
        // row too.
        Run(transaction,
            QStringLiteral("UPDATE ITEMPRICE SET ITT_ID = :ITT_ID, IP_UPDATETIME =:IP_UPDATETIME WHERE IT_ID = :IT_ID"),
            {{QStringLiteral("ITT_ID"), *changes.ItemType}, {QStringLiteral("IP_UPDATETIME"), updateTime},
             {itId, row.ItId}});
    }
}

} // namespace massitemchange

// Tests whether a value is present, not what it is: department 0 or a branch mark of false is
// still a change.
bool TMassItemChanges::IsEmpty() const
{
    for (const auto &feature : Features)
        if (feature)
            return false;
    return !Vat && !Department && !GlGroup && !PriceList && !BranchMark && !RetailMarkup && !WholesaleMarkup
           && !ItemType;
}

void ApplyMassItemChanges(fb::Transaction &transaction, const QList<TMassItemRow> &rows,
                          const TMassItemChanges &changes, const QDate &workingDate)
{
    // A transaction that is already active is used as it stands, so uncommitted work the caller
    // did in it is committed or rolled back together with these changes.
    if (!transaction.isActive())
        transaction.start();
    const QDateTime updateTime(workingDate, QTime(0, 0));
    try {
        for (const TMassItemRow &row : rows)
            massitemchange::RunRow(transaction, row, changes, updateTime);
        // One commit after the last row, so a failure on row 5 also undoes rows 1 to 4. Retaining
        // leaves the transaction open for the caller.
        transaction.commitRetaining();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        // The bare throw passes on the same exception, so the caller sees the database error
        // itself.
        throw;
    }
}
