#include "DocumentTotals.h"

#include <core/db/fbquery.h>

#include <QVariantMap>

namespace {

const char16_t YearPeriods[] = u"SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID";

// The stock sums of the lines of posted documents per variant, period and warehouse
// (a header without warehouse counts for the local one), as the posting adds them;
// itemCondition narrows the lines.
QString itemTotalsInsert(const QString &itemCondition)
{
    return QStringLiteral(
               "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, "
               "ITL_NVIQ, ITL_NVOQ, IT_BARCODE) "
               "SELECT S.IP_ID, MAX(IP.IT_ID), 1, FP.FP_ID, COALESCE(NULLIF(R.WH_ID, 0), L.LWH), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_IQF, 0) * COALESCE(HK.DK_CANC_F, 0)), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_OQF, 0) * COALESCE(HK.DK_CANC_F, 0)), "
               "SUM(COALESCE(S.IS_NETVALUE, 0) * COALESCE(LK.DK_ST_IVF, 0) * COALESCE(HK.DK_CANC_F, 0)), "
               "SUM(COALESCE(S.IS_NETVALUE, 0) * COALESCE(LK.DK_ST_OVF, 0) * COALESCE(HK.DK_CANC_F, 0)), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_NVIF, 0) * COALESCE(HK.DK_CANC_F, 0)), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_NVOF, 0) * COALESCE(HK.DK_CANC_F, 0)), "
               "MAX(IP.IT_BARCODE) "
               "FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
               "CROSS JOIN (SELECT CAST(:LOCAL_WH AS INTEGER) AS LWH FROM RDB$DATABASE) L "
               "JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID "
               "JOIN FISCALPERIOD FP ON FP.FY_ID = :FY_ID AND FP.FP_DATE1 <= R.RC_DATE AND FP.FP_DATE2 >= R.RC_DATE "
               "LEFT OUTER JOIN DOCKIND LK ON LK.DK_ID = S.IS_KIND "
               "LEFT OUTER JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND "
               "WHERE R.RC_STATE IN (0, 6)")
           + itemCondition
           + QStringLiteral(
               " GROUP BY S.IP_ID, FP.FP_ID, COALESCE(NULLIF(R.WH_ID, 0), L.LWH) "
               "HAVING SUM(ABS(COALESCE(S.IS_QUANT, 0)) * (ABS(COALESCE(LK.DK_ST_IQF, 0)) + "
               "ABS(COALESCE(LK.DK_ST_OQF, 0)) + ABS(COALESCE(LK.DK_ST_NVIF, 0)) + ABS(COALESCE(LK.DK_ST_NVOF, 0))) "
               "* ABS(COALESCE(HK.DK_CANC_F, 0)) + ABS(COALESCE(S.IS_NETVALUE, 0)) * (ABS(COALESCE(LK.DK_ST_IVF, 0)) "
               "+ ABS(COALESCE(LK.DK_ST_OVF, 0))) * ABS(COALESCE(HK.DK_CANC_F, 0))) <> 0");
}

// The party sums of posted documents per party and period: headers and their
// payments, under the header's party and date.
const char16_t AccountTotalsInsert[] =
    u"INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) "
    u"SELECT M.ACC_ID, 1, M.FP_ID, SUM(M.V1), SUM(M.V2), SUM(M.TZR) FROM ("
    u"SELECT R.ACC_ID, FP.FP_ID, COALESCE(R.RC_VALUE, 0) * COALESCE(K.DK_AC_DF, 0) * COALESCE(K.DK_CANC_F, 0) AS V1, "
    u"COALESCE(R.RC_VALUE, 0) * COALESCE(K.DK_AC_CF, 0) * COALESCE(K.DK_CANC_F, 0) AS V2, "
    u"(COALESCE(R.RC_TOTNV1, 0) + COALESCE(R.RC_TOTNV2, 0) + COALESCE(R.RC_TOTNV3, 0) + COALESCE(R.RC_TOTNV4, 0) + "
    u"COALESCE(R.RC_TOTNV5, 0) + COALESCE(R.RC_TOTNV6, 0) + COALESCE(R.RC_TOTNV7, 0) + COALESCE(R.RC_TOTNV8, 0)) * "
    u"(COALESCE(K.DK_AC_DF, 0) + COALESCE(K.DK_AC_CF, 0)) * COALESCE(K.DK_CANC_F, 0) AS TZR "
    u"FROM RECEIPT R JOIN FISCALPERIOD FP ON FP.FY_ID = :FY_ID AND FP.FP_DATE1 <= R.RC_DATE "
    u"AND FP.FP_DATE2 >= R.RC_DATE LEFT OUTER JOIN DOCKIND K ON K.DK_ID = R.RC_KIND WHERE R.RC_STATE = 0 "
    u"UNION ALL "
    u"SELECT R.ACC_ID, FP.FP_ID, COALESCE(P.PT_VALUE, 0) * COALESCE(PK.PK_AC_DF, 0) * COALESCE(K.DK_CANC_F, 0), "
    u"COALESCE(P.PT_VALUE, 0) * COALESCE(PK.PK_AC_CF, 0) * COALESCE(K.DK_CANC_F, 0), 0 "
    u"FROM PAYMENT P JOIN RECEIPT R ON R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS "
    u"JOIN FISCALPERIOD FP ON FP.FY_ID = :FY_ID AND FP.FP_DATE1 <= R.RC_DATE AND FP.FP_DATE2 >= R.RC_DATE "
    u"LEFT OUTER JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID LEFT OUTER JOIN DOCKIND K ON K.DK_ID = R.RC_KIND "
    u"WHERE R.RC_STATE = 0) M "
    u"GROUP BY M.ACC_ID, M.FP_ID HAVING SUM(ABS(M.V1)) + SUM(ABS(M.V2)) + SUM(ABS(M.TZR)) <> 0";

void run(fb::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    fb::Query query(&transaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
}

} // namespace

void RebuildYearItemTotals(fb::Transaction &transaction, int fyId, int localWarehouse)
{
    const QString periods = QString::fromUtf16(YearPeriods);
    run(transaction, QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = 1 AND FP_ID IN (") + periods + u')',
        {{QStringLiteral("FY_ID"), fyId}});
    run(transaction, itemTotalsInsert(QString()),
        {{QStringLiteral("FY_ID"), fyId}, {QStringLiteral("LOCAL_WH"), localWarehouse}});
}

void RebuildYearAccountTotals(fb::Transaction &transaction, int fyId)
{
    const QString periods = QString::fromUtf16(YearPeriods);
    const QVariantMap year{{QStringLiteral("FY_ID"), fyId}};
    run(transaction, QStringLiteral("DELETE FROM ACCOUNTTOTAL WHERE ATL_TYPE = 1 AND FP_ID IN (") + periods + u')',
        year);
    run(transaction, QString::fromUtf16(AccountTotalsInsert), year);
}

void RebuildYearTotals(fb::Transaction &transaction, int fyId, int localWarehouse)
{
    RebuildYearItemTotals(transaction, fyId, localWarehouse);
    RebuildYearAccountTotals(transaction, fyId);
}

void RebuildItemStockTotals(fb::Transaction &transaction, int itId, int fyId, int localWarehouse)
{
    const QString periods = QString::fromUtf16(YearPeriods);
    run(transaction,
        QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = 1 AND IT_ID = :IT_ID AND FP_ID IN (") + periods + u')',
        {{QStringLiteral("IT_ID"), itId}, {QStringLiteral("FY_ID"), fyId}});
    run(transaction, itemTotalsInsert(QStringLiteral(" AND IP.IT_ID = :IT_ID")),
        {{QStringLiteral("IT_ID"), itId}, {QStringLiteral("FY_ID"), fyId}, {QStringLiteral("LOCAL_WH"), localWarehouse}});
}
