/*
 * Works out what a seller earns on a sales line, from a base rate on the seller and a rate per
 * seller and item feature value. CreateMissingCommissions fills the rate table for one feature
 * table, so that each pair has a row; the queries run on the caller's transaction and nothing is
 * committed here.
 */
#include "SellerCommission.h"

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

int SellerSalesGroup()
{
    return GetAppInfoInt(QStringLiteral("SELLERSALES_GROUP"), 1);
}

int CreateMissingCommissions(fb::Transaction &transaction, int group)
{
    // The two tables are crossed to give each possible pair, and NOT EXISTS drops those that have
    // a row, so a second run creates none.
    fb::Query missing(&transaction,
                      QStringLiteral("SELECT SL.SL_ID, ITF.IF_ID FROM SELLER SL, ITEMFEATURE ITF WHERE ITF.IF_TBNO = :TBNO "
                                     "AND NOT EXISTS (SELECT SC.SC_COMMITION FROM SALESCOMMITION SC "
                                     "WHERE SC.SL_ID = SL.SL_ID AND SC.IF_ID = ITF.IF_ID)"));
    missing.setParam(QStringLiteral("TBNO"), group);
    missing.execute();
    fb::Query insert(&transaction, QStringLiteral("INSERT INTO SALESCOMMITION (SL_ID, IF_ID, SC_COMMITION) VALUES (:SL_ID, :IF_ID, 0)"));
    int created = 0;
    while (missing.next()) {
        insert.setParam(QStringLiteral("SL_ID"), missing.value(0));
        insert.setParam(QStringLiteral("IF_ID"), missing.value(1));
        insert.execute();
        ++created;
    }
    return created;
}

double CommissionOf(double lineValue, double percent)
{
    return lineValue * percent / 100;
}

TSellerCommission SellerCommission(fb::Transaction &transaction, int slId, int ifId, double lineValue)
{
    TSellerCommission commission;
    fb::Query query(&transaction, QStringLiteral("SELECT SL.SL_COMMITION, SC.SC_COMMITION FROM SELLER SL "
                                                 "LEFT JOIN SALESCOMMITION SC ON SC.SL_ID = SL.SL_ID AND SC.IF_ID = :IF_ID "
                                                 "WHERE SL.SL_ID = :SL_ID"));
    query.setParam(QStringLiteral("SL_ID"), slId);
    query.setParam(QStringLiteral("IF_ID"), ifId);
    query.execute();
    // The outer join keeps a seller without a rate for ifId: Base is set and Group is 0. Without
    // the seller row both keep their 0. A value of 200 at 5 % gives 10.
    if (query.next()) {
        commission.Base = CommissionOf(lineValue, query.isNull(0) ? 0 : query.asDouble(0));
        commission.Group = CommissionOf(lineValue, query.isNull(1) ? 0 : query.asDouble(1));
    }
    return commission;
}
