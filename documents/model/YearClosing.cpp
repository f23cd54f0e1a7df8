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

// The closing and opening rows of the stock (types -1 and 0), in one pass over the
// year's monthly totals of types 0 and 1 grouped by variant and warehouse: per group
// the closing row of its period (ITL_Q1 = out - in, ITL_V1 = that x the unit cost, a
// missing cost 0) and the next year's opening row (the opposite figures, the value
// rounded to 2 decimals). A row that already holds exactly those figures stays as it
// is, one that differs is rewritten in place and a missing one is inserted; rows of
// keys that no longer have totals go last (C_LEFT and O_LEFT count the rows no group
// found). Postings always fill the warehouse, so for their rows the unique key
// (IP_ID, ITL_TYPE, WH_ID, FP_ID) leaves at most one row per key and period; it does
// not hold when WH_ID or IP_ID is NULL (the key lets such rows repeat), and rows typed
// by hand twice with such a key are not merged here: each is rewritten to the group's
// figures.
// The unit cost is read once per item (an item's groups come together), into a
// 4-decimal numeric as every cost source gives it, so that the products are the
// ones a grouped INSERT stores. %1 is the cost of the item :IT, %2 and %3 the
// writes of its two rows (WriteRow).
const char16_t CarryStock[]
    = uR"(EXECUTE BLOCK (FY_ID INTEGER = ?, CLOSING_FP INTEGER = ?, OPENING_FP INTEGER = ?) AS
DECLARE IP INTEGER; DECLARE IT INTEGER; DECLARE WH INTEGER; DECLARE BC TYPE OF COLUMN ITEMPTOTAL.IT_BARCODE;
DECLARE Q TYPE OF COLUMN ITEMPTOTAL.ITL_Q1; DECLARE V TYPE OF COLUMN ITEMPTOTAL.ITL_V1;
DECLARE OQ TYPE OF COLUMN ITEMPTOTAL.ITL_Q1; DECLARE OV TYPE OF COLUMN ITEMPTOTAL.ITL_V1;
DECLARE COST NUMERIC(18,4); DECLARE COST_IT INTEGER; DECLARE C_LEFT INTEGER; DECLARE O_LEFT INTEGER;
DECLARE C_KEY CHAR(8) CHARACTER SET OCTETS; DECLARE C_IT INTEGER;
DECLARE C_Q1 TYPE OF COLUMN ITEMPTOTAL.ITL_Q1; DECLARE C_Q2 TYPE OF COLUMN ITEMPTOTAL.ITL_Q2;
DECLARE C_V1 TYPE OF COLUMN ITEMPTOTAL.ITL_V1; DECLARE C_V2 TYPE OF COLUMN ITEMPTOTAL.ITL_V2;
DECLARE C_NVIQ TYPE OF COLUMN ITEMPTOTAL.ITL_NVIQ; DECLARE C_NVOQ TYPE OF COLUMN ITEMPTOTAL.ITL_NVOQ;
DECLARE C_BC TYPE OF COLUMN ITEMPTOTAL.IT_BARCODE;
DECLARE O_KEY CHAR(8) CHARACTER SET OCTETS; DECLARE O_IT INTEGER;
DECLARE O_Q1 TYPE OF COLUMN ITEMPTOTAL.ITL_Q1; DECLARE O_Q2 TYPE OF COLUMN ITEMPTOTAL.ITL_Q2;
DECLARE O_V1 TYPE OF COLUMN ITEMPTOTAL.ITL_V1; DECLARE O_V2 TYPE OF COLUMN ITEMPTOTAL.ITL_V2;
DECLARE O_NVIQ TYPE OF COLUMN ITEMPTOTAL.ITL_NVIQ; DECLARE O_NVOQ TYPE OF COLUMN ITEMPTOTAL.ITL_NVOQ;
DECLARE O_BC TYPE OF COLUMN ITEMPTOTAL.IT_BARCODE;
BEGIN
  SELECT COUNT(*) FROM ITEMPTOTAL WHERE FP_ID = :CLOSING_FP AND ITL_TYPE = -1 INTO :C_LEFT;
  SELECT COUNT(*) FROM ITEMPTOTAL WHERE FP_ID = :OPENING_FP AND ITL_TYPE = 0 INTO :O_LEFT;
  FOR SELECT G.IP_ID, G.IT_ID, G.WH_ID, G.BARCODE, G.Q,
      C.RDB$DB_KEY, C.IT_ID, C.ITL_Q1, C.ITL_Q2, C.ITL_V1, C.ITL_V2, C.ITL_NVIQ, C.ITL_NVOQ, C.IT_BARCODE,
      O.RDB$DB_KEY, O.IT_ID, O.ITL_Q1, O.ITL_Q2, O.ITL_V1, O.ITL_V2, O.ITL_NVIQ, O.ITL_NVOQ, O.IT_BARCODE
    FROM (SELECT T.IP_ID, MAX(T.IT_ID) AS IT_ID, T.WH_ID, MAX(T.IT_BARCODE) AS BARCODE,
            SUM(COALESCE(T.ITL_Q2, 0)) - SUM(COALESCE(T.ITL_Q1, 0)) AS Q
          FROM ITEMPTOTAL T JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID
          WHERE FP.FY_ID = :FY_ID AND FP.FP_TYPE = 1 AND T.ITL_TYPE IN (0, 1)
          GROUP BY T.IP_ID, T.WH_ID) G
    LEFT JOIN ITEMPTOTAL C ON C.IP_ID IS NOT DISTINCT FROM G.IP_ID AND C.ITL_TYPE = -1
      AND C.WH_ID IS NOT DISTINCT FROM G.WH_ID AND C.FP_ID = :CLOSING_FP
    LEFT JOIN ITEMPTOTAL O ON O.IP_ID IS NOT DISTINCT FROM G.IP_ID AND O.ITL_TYPE = 0
      AND O.WH_ID IS NOT DISTINCT FROM G.WH_ID AND O.FP_ID = :OPENING_FP
    INTO :IP, :IT, :WH, :BC, :Q, :C_KEY, :C_IT, :C_Q1, :C_Q2, :C_V1, :C_V2, :C_NVIQ, :C_NVOQ, :C_BC,
      :O_KEY, :O_IT, :O_Q1, :O_Q2, :O_V1, :O_V2, :O_NVIQ, :O_NVOQ, :O_BC
  DO BEGIN
    IF (IT IS DISTINCT FROM COST_IT) THEN BEGIN COST = COALESCE(%1, 0); COST_IT = IT; END
    V = Q * COST;
    OQ = -Q;
    OV = ROUND(-V, 2);
%2%3  END
  IF (C_LEFT > 0) THEN
    DELETE FROM ITEMPTOTAL T WHERE T.FP_ID = :CLOSING_FP AND T.ITL_TYPE = -1 AND NOT EXISTS (SELECT 1 FROM ITEMPTOTAL S
      JOIN FISCALPERIOD FP ON FP.FP_ID = S.FP_ID WHERE S.IP_ID IS NOT DISTINCT FROM T.IP_ID AND S.ITL_TYPE IN (0, 1)
      AND S.WH_ID IS NOT DISTINCT FROM T.WH_ID AND FP.FY_ID = :FY_ID AND FP.FP_TYPE = 1);
  IF (O_LEFT > 0) THEN
    DELETE FROM ITEMPTOTAL T WHERE T.FP_ID = :OPENING_FP AND T.ITL_TYPE = 0 AND NOT EXISTS (SELECT 1 FROM ITEMPTOTAL S
      WHERE S.IP_ID IS NOT DISTINCT FROM T.IP_ID AND S.ITL_TYPE = -1 AND S.WH_ID IS NOT DISTINCT FROM T.WH_ID
      AND S.FP_ID = :CLOSING_FP);
END)";

// The closing (C, -1) or opening (O, 0) row of a group: inserted when the key has
// none, rewritten when it holds other figures. %1 the prefix of the row's
// variables, %2 its type, %3 its period, %4 and %5 its quantity and value.
const char16_t WriteRow[] = uR"(    IF (%1_KEY IS NULL) THEN
      INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, IT_BARCODE)
      VALUES (:IP, :IT, %2, :%3, :WH, :%4, :%5, :BC);
    ELSE BEGIN
      %1_LEFT = %1_LEFT - 1;
      IF (%1_IT IS DISTINCT FROM IT OR %1_Q1 IS DISTINCT FROM %4 OR %1_V1 IS DISTINCT FROM %5 OR %1_Q2 IS NOT NULL
          OR %1_V2 IS NOT NULL OR %1_NVIQ IS DISTINCT FROM 0 OR %1_NVOQ IS DISTINCT FROM 0 OR %1_BC IS DISTINCT FROM BC) THEN
        UPDATE ITEMPTOTAL SET IT_ID = :IT, ITL_Q1 = :%4, ITL_Q2 = NULL, ITL_V1 = :%5, ITL_V2 = NULL, ITL_NVIQ = 0,
          ITL_NVOQ = 0, IT_BARCODE = :BC WHERE RDB$DB_KEY = :%1_KEY;
    END
)";

// The rows of a type in a year's periods other than the one the closing writes
// into, each period through the (period, type) index.
const char16_t RemoveOutsidePeriod[]
    = u"EXECUTE BLOCK (ROW_TYPE INTEGER = ?, FY_ID INTEGER = ?, KEEP_FP INTEGER = ?) AS DECLARE FP INTEGER; "
      u"BEGIN "
      u"FOR SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_ID <> :KEEP_FP INTO :FP DO "
      u"DELETE FROM ITEMPTOTAL WHERE FP_ID = :FP AND ITL_TYPE = :ROW_TYPE; END";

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
    // A year closed into itself would lose its own opening rows.
    if (m_currentYearId == 0 || m_nextYearId == 0 || m_currentYearId == m_nextYearId)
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
    asOneUnit(m_transaction, wasActive, [&] {
        fb::Query outside(&m_transaction, QString::fromUtf16(RemoveOutsidePeriod));
        outside.setParamCheck(false);
        outside.prepare();
        const auto removeOutside = [&outside](int rowType, int fyId, int keptPeriod) {
            outside.setParam(0, rowType);
            outside.setParam(1, fyId);
            outside.setParam(2, keptPeriod);
            outside.execute();
        };
        removeOutside(trtClosing, m_currentYearId, closingPeriod);
        step(1);
        removeOutside(trtOpening, m_nextYearId, openingPeriod);
        step(2);
        fb::Query carry(&m_transaction,
            QString::fromUtf16(CarryStock)
                .arg(ItemCostExpression(costMode, QStringLiteral(":IT")),
                    QString::fromUtf16(WriteRow).arg(QStringLiteral("C"), QString::number(int(trtClosing)),
                        QStringLiteral("CLOSING_FP"), QStringLiteral("Q"), QStringLiteral("V")),
                    QString::fromUtf16(WriteRow).arg(QStringLiteral("O"), QString::number(int(trtOpening)),
                        QStringLiteral("OPENING_FP"), QStringLiteral("OQ"), QStringLiteral("OV"))));
        carry.setParamCheck(false);
        carry.prepare();
        carry.setParam(0, m_currentYearId);
        carry.setParam(1, closingPeriod);
        carry.setParam(2, openingPeriod);
        carry.execute();
        step(3);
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
