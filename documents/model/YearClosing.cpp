#include "YearClosing.h"

#include "TotalRows.h"

#include <core/data/ItemCost.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QVariantMap>

namespace {

int periodOf(fb::Transaction &transaction, int fyId, const QString &order)
{
    const QVariant fpId = fb::SelectValue(
        transaction,
        QStringLiteral("SELECT FIRST 1 FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_TYPE = 1 ORDER BY FP_DATE1 ")
            + order + QStringLiteral(", FP_ID ") + order,
        {{QStringLiteral("FY_ID"), fyId}});
    return fpId.isValid() && !fpId.isNull() ? fpId.toInt() : 0;
}

void run(fb::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    fb::Query query(&transaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
}

// Runs the steps as one unit on the transaction: committed at the end, rolled back
// when anything throws (and thrown on). A transaction that was running before is
// kept running (retaining), as the program's default transaction expects.
template <typename Steps>
void asOneUnit(fb::Transaction &transaction, bool wasActive, Steps steps)
{
    if (!transaction.isActive())
        transaction.start();
    try {
        steps();
    } catch (...) {
        if (wasActive)
            transaction.rollbackRetaining();
        else
            transaction.rollback();
        throw;
    }
    if (wasActive)
        transaction.commitRetaining();
    else
        transaction.commit();
}

const char16_t YearPeriods[] = u"SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID";

} // namespace

int OpeningPeriodOf(fb::Transaction &transaction, int fyId)
{
    return periodOf(transaction, fyId, QStringLiteral("ASC"));
}

int ClosingPeriodOf(fb::Transaction &transaction, int fyId)
{
    return periodOf(transaction, fyId, QStringLiteral("DESC"));
}

int NextFiscalYearOf(fb::Transaction &transaction, int fyId)
{
    const QVariant next = fb::SelectValue(
        transaction,
        QStringLiteral("SELECT FIRST 1 N.FY_ID FROM FISCALYEAR C JOIN FISCALYEAR N "
                       "ON N.FY_DATE1 <= C.FY_DATE2 + 1 AND N.FY_DATE2 >= C.FY_DATE2 + 1 "
                       "WHERE C.FY_ID = :FY_ID ORDER BY N.FY_DATE1 DESC, N.FY_ID DESC"),
        {{QStringLiteral("FY_ID"), fyId}});
    return next.isValid() && !next.isNull() ? next.toInt() : 0;
}

TYearClosing::TYearClosing(fb::Transaction &transaction, int currentYearId, int nextYearId)
    : m_transaction(transaction), m_currentYearId(currentYearId), m_nextYearId(nextYearId)
{
}

TClosingResult TYearClosing::periods(int &closingPeriod, int &openingPeriod)
{
    if (m_currentYearId == 0 || m_nextYearId == 0)
        return TClosingResult::NoYear;
    if (!m_transaction.isActive())
        m_transaction.start();
    closingPeriod = ClosingPeriodOf(m_transaction, m_currentYearId);
    openingPeriod = OpeningPeriodOf(m_transaction, m_nextYearId);
    return closingPeriod == 0 || openingPeriod == 0 ? TClosingResult::NoPeriod : TClosingResult::Closed;
}

void TYearClosing::step(int number)
{
    if (StepDone)
        StepDone(number);
}

TClosingResult TYearClosing::CloseStock(int costMode)
{
    const bool wasActive = m_transaction.isActive();
    int closingPeriod = 0;
    int openingPeriod = 0;
    TClosingResult found = periods(closingPeriod, openingPeriod);
    if (found == TClosingResult::Closed && !IsValidCostMode(costMode))
        found = TClosingResult::NoCostMode;
    if (found != TClosingResult::Closed) {
        if (!wasActive && m_transaction.isActive())
            m_transaction.rollback();
        return found;
    }
    const QString yearPeriods = QString::fromUtf16(YearPeriods);
    asOneUnit(m_transaction, wasActive, [&] {
        run(m_transaction, QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = -1 AND FP_ID IN (") + yearPeriods + u')',
            {{QStringLiteral("FY_ID"), m_currentYearId}});
        step(1);
        run(m_transaction, QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = 0 AND FP_ID IN (") + yearPeriods + u')',
            {{QStringLiteral("FY_ID"), m_nextYearId}});
        step(2);
        // One row per key of the totals (variant, warehouse); the item and barcode
        // go with the variant.
        run(m_transaction,
            QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE) "
                           "SELECT G.IP_ID, G.IT_ID, %1, :CLOSING_FP, G.WH_ID, G.Q, G.Q * COALESCE(%2, 0), G.BARCODE "
                           "FROM (SELECT T.IP_ID, MAX(T.IT_ID) AS IT_ID, T.WH_ID, MAX(T.IT_BARCODE) AS BARCODE, "
                           "SUM(COALESCE(T.ITL_Q2, 0)) - SUM(COALESCE(T.ITL_Q1, 0)) AS Q "
                           "FROM ITEMPTOTAL T JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID "
                           "WHERE FP.FY_ID = :FY_ID AND FP.FP_TYPE = 1 AND T.ITL_TYPE IN (%3, %4) "
                           "GROUP BY T.IP_ID, T.WH_ID) G")
                .arg(int(trtClosing))
                .arg(ItemCostExpression(costMode, QStringLiteral("G.IT_ID")))
                .arg(int(trtOpening))
                .arg(int(trtMovement)),
            {{QStringLiteral("CLOSING_FP"), closingPeriod}, {QStringLiteral("FY_ID"), m_currentYearId}});
        step(3);
        run(m_transaction,
            QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE) "
                           "SELECT IP_ID, IT_ID, %1, :OPENING_FP, WH_ID, -ITL_Q1, ROUND(-ITL_V1, 2), IT_BARCODE "
                           "FROM ITEMPTOTAL WHERE ITL_TYPE = %2 AND FP_ID = :CLOSING_FP")
                .arg(int(trtOpening))
                .arg(int(trtClosing)),
            {{QStringLiteral("OPENING_FP"), openingPeriod}, {QStringLiteral("CLOSING_FP"), closingPeriod}});
        step(4);
    });
    return TClosingResult::Closed;
}

TClosingResult TYearClosing::CloseAccounts()
{
    const bool wasActive = m_transaction.isActive();
    int closingPeriod = 0;
    int openingPeriod = 0;
    const TClosingResult found = periods(closingPeriod, openingPeriod);
    if (found != TClosingResult::Closed) {
        if (!wasActive && m_transaction.isActive())
            m_transaction.rollback();
        return found;
    }
    const QString yearPeriods = QString::fromUtf16(YearPeriods);
    asOneUnit(m_transaction, wasActive, [&] {
        run(m_transaction,
            QStringLiteral("DELETE FROM ACCOUNTTOTAL WHERE ATL_TYPE = -1 AND FP_ID IN (") + yearPeriods + u')',
            {{QStringLiteral("FY_ID"), m_currentYearId}});
        step(1);
        run(m_transaction, QStringLiteral("DELETE FROM ACCOUNTTOTAL WHERE ATL_TYPE = 0 AND FP_ID IN (") + yearPeriods + u')',
            {{QStringLiteral("FY_ID"), m_nextYearId}});
        step(2);
        run(m_transaction,
            QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) "
                           "SELECT T.ACC_ID, %1, :CLOSING_FP, -SUM(COALESCE(T.ATL_V1, 0)), -SUM(COALESCE(T.ATL_V2, 0)) "
                           "FROM ACCOUNTTOTAL T JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID "
                           "WHERE FP.FY_ID = :FY_ID AND FP.FP_TYPE = 1 AND T.ATL_TYPE IN (%2, %3) "
                           "AND EXISTS (SELECT 1 FROM ACCOUNT A WHERE A.ACC_ID = T.ACC_ID) GROUP BY T.ACC_ID")
                .arg(int(trtClosing))
                .arg(int(trtOpening))
                .arg(int(trtMovement)),
            {{QStringLiteral("CLOSING_FP"), closingPeriod}, {QStringLiteral("FY_ID"), m_currentYearId}});
        step(3);
        run(m_transaction,
            QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) "
                           "SELECT ACC_ID, %1, :OPENING_FP, -ATL_V1, -ATL_V2 FROM ACCOUNTTOTAL "
                           "WHERE ATL_TYPE = %2 AND FP_ID = :CLOSING_FP")
                .arg(int(trtOpening))
                .arg(int(trtClosing)),
            {{QStringLiteral("OPENING_FP"), openingPeriod}, {QStringLiteral("CLOSING_FP"), closingPeriod}});
        step(4);
    });
    return TClosingResult::Closed;
}
