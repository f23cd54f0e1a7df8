#include "DocumentTotals.h"

#include "DocumentModel.h"
#include "TotalRows.h"

#include <core/db/fbquery.h>

#include <QDate>
#include <QVariantMap>

#include <map>
#include <utility>
#include <vector>

namespace {

const char16_t YearPeriods[] = u"SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID";

// The stock sums of the lines of posted documents per variant, period and warehouse
// (a header without warehouse counts for the local one), as the posting adds them;
// itemCondition narrows the lines.
QString itemTotalsInsert(const QString &itemCondition)
{
    // The sign of a line: its document kind's DK_CANC_F, negated for a line of a
    // sale kind in a document that gives back (a return of the till).
    const QString sign = LineSignSql(QStringLiteral("HK"), QStringLiteral("LK"));
    return QStringLiteral(
               "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, "
               "ITL_NVIQ, ITL_NVOQ, IT_BARCODE) "
               "SELECT S.IP_ID, MAX(IP.IT_ID), 1, FP.FP_ID, COALESCE(NULLIF(R.WH_ID, 0), L.LWH), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_IQF, 0) * %1), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_OQF, 0) * %1), "
               "SUM(COALESCE(S.IS_NETVALUE, 0) * COALESCE(LK.DK_ST_IVF, 0) * %1), "
               "SUM(COALESCE(S.IS_NETVALUE, 0) * COALESCE(LK.DK_ST_OVF, 0) * %1), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_NVIF, 0) * %1), "
               "SUM(COALESCE(S.IS_QUANT, 0) * COALESCE(LK.DK_ST_NVOF, 0) * %1), "
               "MAX(IP.IT_BARCODE) "
               "FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
               "CROSS JOIN (SELECT CAST(:LOCAL_WH AS INTEGER) AS LWH FROM RDB$DATABASE) L "
               "JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID "
               "JOIN FISCALPERIOD FP ON FP.FY_ID = :FY_ID AND FP.FP_DATE1 <= R.RC_DATE AND FP.FP_DATE2 >= R.RC_DATE "
               "LEFT OUTER JOIN DOCKIND LK ON LK.DK_ID = S.IS_KIND "
               "LEFT OUTER JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND "
               "WHERE R.RC_STATE IN (0, 6)")
               .arg(sign)
           + itemCondition
           + QStringLiteral(
               " GROUP BY S.IP_ID, FP.FP_ID, COALESCE(NULLIF(R.WH_ID, 0), L.LWH) "
               "HAVING SUM(ABS(COALESCE(S.IS_QUANT, 0)) * (ABS(COALESCE(LK.DK_ST_IQF, 0)) + "
               "ABS(COALESCE(LK.DK_ST_OQF, 0)) + ABS(COALESCE(LK.DK_ST_NVIF, 0)) + ABS(COALESCE(LK.DK_ST_NVOF, 0))) "
               "* ABS(COALESCE(HK.DK_CANC_F, 0)) + ABS(COALESCE(S.IS_NETVALUE, 0)) * (ABS(COALESCE(LK.DK_ST_IVF, 0)) "
               "+ ABS(COALESCE(LK.DK_ST_OVF, 0))) * ABS(COALESCE(HK.DK_CANC_F, 0))) <> 0");
}

// The party sums of the headers of valid documents (states 0 and 2) per party and
// period of the year.
const char16_t AccountTotalsInsert[]
    = u"INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) "
      u"SELECT M.ACC_ID, 1, M.FP_ID, SUM(M.V1), SUM(M.V2), SUM(M.TZR) FROM ("
      u"SELECT R.ACC_ID, FP.FP_ID, "
      u"COALESCE(R.RC_VALUE, 0) * COALESCE(K.DK_AC_DF, 0) * COALESCE(K.DK_CANC_F, 0) AS V1, "
      u"COALESCE(R.RC_VALUE, 0) * COALESCE(K.DK_AC_CF, 0) * COALESCE(K.DK_CANC_F, 0) AS V2, "
      u"(COALESCE(R.RC_TOTNV1, 0) + COALESCE(R.RC_TOTNV2, 0) + COALESCE(R.RC_TOTNV3, 0) + "
      u"COALESCE(R.RC_TOTNV4, 0) + COALESCE(R.RC_TOTNV5, 0) + COALESCE(R.RC_TOTNV6, 0) + "
      u"COALESCE(R.RC_TOTNV7, 0) + COALESCE(R.RC_TOTNV8, 0)) * "
      u"(COALESCE(K.DK_AC_DF, 0) + COALESCE(K.DK_AC_CF, 0)) * COALESCE(K.DK_CANC_F, 0) AS TZR "
      u"FROM RECEIPT R JOIN FISCALPERIOD FP ON FP.FY_ID = :FY_ID AND FP.FP_DATE1 <= R.RC_DATE "
      u"AND FP.FP_DATE2 >= R.RC_DATE LEFT OUTER JOIN DOCKIND K ON K.DK_ID = R.RC_KIND "
      u"WHERE R.RC_STATE IN (0, 2) AND R.ACC_ID IS NOT NULL) M "
      u"GROUP BY M.ACC_ID, M.FP_ID HAVING SUM(ABS(M.V1)) + SUM(ABS(M.V2)) + SUM(ABS(M.TZR)) <> 0";

// The payments dated in the year, summed per payment account, document, date,
// payment kind, document state and kind; those of documents of state 2 are read
// and left out. A payment without an account of its own (0) books under its
// header's, as the save posts it.
const char16_t YearPayments[]
    = u"SELECT COALESCE(NULLIF(P.ACC_ID, 0), R.ACC_ID), P.RC_ID, P.PT_POS, P.PT_DATE, P.PK_ID, R.RC_STATE, "
      u"R.RC_KIND, SUM(P.PT_VALUE) "
      u"FROM PAYMENT P JOIN RECEIPT R ON R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS "
      u"JOIN FISCALYEAR FY ON FY.FY_ID = :FY_ID AND P.PT_DATE >= FY.FY_DATE1 AND P.PT_DATE <= FY.FY_DATE2 "
      u"WHERE R.RC_STATE IN (0, 2) "
      u"GROUP BY 1, P.RC_ID, P.PT_POS, P.PT_DATE, P.PK_ID, R.RC_STATE, R.RC_KIND";

// Two integer columns per key, as a kind table holds them (0 for an empty one).
std::map<int, std::pair<int, int>> readFactors(fb::Transaction &transaction, const QString &sql)
{
    const auto intOf = [](const fb::Query &read, int column) {
        return read.isNull(column) ? 0 : int(read.asInt64(column));
    };
    std::map<int, std::pair<int, int>> factors;
    fb::Query read(&transaction, sql);
    read.execute();
    while (read.next())
        factors[intOf(read, 0)] = { intOf(read, 1), intOf(read, 2) };
    return factors;
}

struct TPeriodRange
{
    int FpId = 0;
    QDate From;
    QDate To;
};

// Each payment of a valid document of state 0 dated in the year, booked under its
// own account (its header's when it has none) in every period that holds its date,
// whatever the period's type or year.
void PostYearPayments(fb::Transaction &transaction, int fyId)
{
    const std::map<int, std::pair<int, int>> payKinds
        = readFactors(transaction, QStringLiteral("SELECT PK_ID, PK_AC_DF, PK_AC_CF FROM PAYKIND"));
    // A document kind's DK_CANC_F, and 1 when it gives back (ReturnSign).
    const std::map<int, std::pair<int, int>> docKinds = readFactors(transaction,
        QStringLiteral("SELECT DK.DK_ID, DK.DK_CANC_F, IIF(%1, 1, 0) FROM DOCKIND DK").arg(ReturningKindSql(QStringLiteral("DK"))));
    std::vector<TPeriodRange> periods;
    {
        fb::Query read(&transaction,
            QStringLiteral("SELECT FP_ID, FP_DATE1, FP_DATE2 FROM FISCALPERIOD ORDER BY FP_ID"));
        read.execute();
        while (read.next())
            if (!read.isNull(1) && !read.isNull(2))
                periods.push_back({ int(read.asInt64(0)), read.asDate(1), read.asDate(2) });
    }
    TTotalRows rows(transaction);
    fb::Query payments(&transaction, QString::fromUtf16(YearPayments));
    payments.setParam(QStringLiteral("FY_ID"), fyId);
    payments.execute();
    struct TBooking
    {
        int AccId;
        QDate Date;
        double Debit;
        double Credit;
    };
    std::vector<TBooking> bookings;
    while (payments.next()) {
        if (payments.isNull(0) || payments.isNull(5) || payments.asInt64(5) != 0)
            continue;
        const auto pk = payKinds.find(payments.isNull(4) ? 0 : int(payments.asInt64(4)));
        const auto dk = docKinds.find(payments.isNull(6) ? 0 : int(payments.asInt64(6)));
        const std::pair<int, int> pay = pk == payKinds.end() ? std::pair<int, int> {} : pk->second;
        TPayKind payKind;
        payKind.AccountDebit = pay.first;
        payKind.AccountCredit = pay.second;
        const bool returning = dk != docKinds.end() && dk->second.second != 0;
        const int sign = (dk == docKinds.end() ? 0 : dk->second.first) * (returning && !IsReturningKind(payKind) ? -1 : 1);
        const double value = payments.isNull(7) ? 0.0 : payments.asDouble(7);
        bookings.push_back({ int(payments.asInt64(0)), payments.asDate(3), value * pay.first * sign,
            value * pay.second * sign });
    }
    payments.close();
    for (const TBooking &booking : bookings) {
        if (booking.Debit == 0 && booking.Credit == 0)
            continue;
        for (const TPeriodRange &period : periods)
            if (period.From <= booking.Date && period.To >= booking.Date)
                rows.AddAccountRow(trtMovement, period.FpId, booking.AccId, booking.Debit, booking.Credit, 0);
    }
}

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
    PostYearPayments(transaction, fyId);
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
