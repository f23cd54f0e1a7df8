/*
 * Closes a fiscal year's stock into ITEMPTOTAL and carries its cost into the next year's opening
 * rows. Closing rows have ITL_TYPE -1: the old ones are deleted, new ones are summed from the
 * year's other rows, and their unit cost then revalues the opening rows, which have type 0. The
 * steps must run in that order. They share the main transaction but each commits by itself, so a
 * later failure does not undo an earlier step; running again starts by deleting the closing rows.
 * Errors are left as text in m_failure.
 */
#include "YearClose.h"

#include <core/data/DataMod.h>
#include <core/data/ItemCost.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>

#include <QCoreApplication>
#include <QList>
#include <QSet>

#include <functional>

namespace {

fb::Transaction &yearCloseTransaction()
{
    return DataMod->IBTransaction;
}

// Runs one step on the main transaction and commits it (retaining); a database
// error rolls it back (retaining), is kept in failure and makes the result false.
bool runCommitted(QString &failure, const std::function<void(fb::Transaction &)> &step)
{
    fb::Transaction &transaction = yearCloseTransaction();
    try {
        step(transaction);
        transaction.commitRetaining();
        return true;
    } catch (const fb::DatabaseError &error) {
        // Retaining keeps the shared transaction open after the rollback, so it can still be used.
        transaction.rollbackRetaining();
        failure = error.message();
        return false;
    }
}

// The ids stay variants so that a null warehouse reaches the update as null and not as 0.
struct OpeningCost
{
    QVariant ipId;
    QVariant whId;
    QVariant fpId;
    double cost = 0;
};

} // namespace

TYearClose::TYearClose(int currentYearId, int nextYearId) : m_currentYearId(currentYearId), m_nextYearId(nextYearId) {}

bool TYearClose::Run()
{
    if (!DeleteClosingRows() || !InsertClosingRows())
        return false;
    // The count is not needed here; m_failure tells whether some opening rows were left out.
    CarryCostToNextYear();
    return m_failure.isEmpty();
}

bool TYearClose::DeleteClosingRows()
{
    // Deleting no rows is also a success, as when the year is closed for the first time.
    return runCommitted(m_failure, [this](fb::Transaction &transaction) {
        fb::Query query(&transaction,
                        QStringLiteral("DELETE FROM ITEMPTOTAL IT WHERE ITL_TYPE = -1 AND EXISTS (SELECT FP_ID FROM "
                                       "FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_ID = IT.FP_ID) "));
        query.setParam(QStringLiteral("FY_ID"), m_currentYearId);
        query.execute();
    });
}

bool TYearClose::InsertClosingRows()
{
    bool found = false;
    const bool done = runCommitted(m_failure, [this, &found](fb::Transaction &transaction) {
        // Closing rows are placed in the year's latest period of type 1, judged by start date.
        const QVariant lastPeriod = fb::SelectValue(
            transaction,
            QStringLiteral("SELECT FP_ID FROM FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_TYPE = 1 AND FP_DATE1 = "
                           "(SELECT MAX(FP_DATE1) FROM FISCALPERIOD WHERE FY_ID=:FY_ID AND FP_TYPE =1) "),
            {{QStringLiteral("FY_ID"), m_currentYearId}});
        found = lastPeriod.isValid() && !lastPeriod.isNull();
        // Leaving the step early still counts as a successful commit, so the missing period is
        // reported after the call through found.
        if (!found)
            return;
        // Movements are netted with the sign reversed. With ITL_Q1 10, ITL_Q2 4 and cost 5, the
        // closing row gets quantity -10 + 4 = -6 and value -50 + 20 = -30. Nulls count as 0,
        // because one null operand would make a whole product null. The filter ITL_TYPE >= 0 keeps
        // closing rows out of their own sum.
        fb::Query insert(
            &transaction,
            QStringLiteral("INSERT INTO ITEMPTOTAL (FP_ID, IP_ID, IT_ID, WH_ID, ITL_TYPE, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2) "
                           "SELECT :LAST_FP_ID, X.IP_ID, X.IT_ID, X.WH_ID, -1, "
                           "-SUM(X.ITL_Q1) + SUM(X.ITL_Q2), 0, "
                           "-SUM(X.ITL_Q1 * X.COST) + SUM(X.ITL_Q2 * X.COST), 0 "
                           "FROM (SELECT T.IP_ID, T.IT_ID, T.WH_ID, COALESCE(T.ITL_Q1, 0) AS ITL_Q1, "
                           "COALESCE(T.ITL_Q2, 0) AS ITL_Q2, COALESCE(%1, 0) AS COST "
                           "FROM ITEMPTOTAL T JOIN FISCALPERIOD FP ON FP.FP_ID = T.FP_ID "
                           "WHERE FP.FY_ID = :FY_ID AND FP.FP_TYPE = 1 AND T.ITL_TYPE >= 0) X "
                           "GROUP BY X.IP_ID, X.IT_ID, X.WH_ID")
                .arg(ItemCostExpression(AppSettings().CostMode, QStringLiteral("T.IT_ID"))));
        insert.setParam(QStringLiteral("LAST_FP_ID"), lastPeriod);
        insert.setParam(QStringLiteral("FY_ID"), m_currentYearId);
        insert.execute();
    });
    // Only the case without a period sets this text; after a database error done is false and the
    // message already stored is kept.
    if (done && !found)
        m_failure = QCoreApplication::translate("TYearClose", "Η τρέχουσα χρήση δεν έχει λογιστικές περιόδους.");
    return done && found;
}

int TYearClose::CarryCostToNextYear()
{
    fb::Transaction &transaction = yearCloseTransaction();
    // The rows are collected first and the query ends with the inner block, so no update changes
    // ITEMPTOTAL while it is still being read.
    QList<OpeningCost> openings;
    {
        // The condition C.ITL_Q1 <> 0 protects the division below, and opening rows with zero
        // quantity are left as they are.
        fb::Query pairs(&transaction,
                        QStringLiteral("SELECT O.IP_ID, O.WH_ID, O.FP_ID, O.ITL_Q1, C.ITL_Q1, C.ITL_V1 "
                                       "FROM ITEMPTOTAL O "
                                       "JOIN FISCALPERIOD OP ON OP.FP_ID = O.FP_ID AND OP.FY_ID = :NEXT_FY_ID "
                                       "JOIN ITEMPTOTAL C ON C.IP_ID = O.IP_ID AND C.ITL_TYPE = -1 AND C.ITL_Q1 <> 0 "
                                       "JOIN FISCALPERIOD CP ON CP.FP_ID = C.FP_ID AND CP.FY_ID = :FY_ID "
                                       "WHERE O.ITL_TYPE = 0 AND O.ITL_Q1 <> 0"));
        pairs.setParam(QStringLiteral("NEXT_FY_ID"), m_nextYearId);
        pairs.setParam(QStringLiteral("FY_ID"), m_currentYearId);
        pairs.execute();
        while (pairs.next()) {
            const double closingValue = pairs.isNull(5) ? 0.0 : pairs.asDouble(5);
            // The opening quantity is multiplied by the closing unit cost, where the two negative
            // signs cancel: 6 x -30 / -6 = 30. The result is rounded to two decimals.
            openings.append({pairs.value(0), pairs.value(1), pairs.value(2),
                             RoundDecimals(2, pairs.asDouble(3) * closingValue / pairs.asDouble(4))});
        }
    }
    // An opening row pairs with every closing row of its price row (one a warehouse):
    // the counts are of distinct opening rows, not of the updates tried.
    // (A row without a warehouse keys with an empty warehouse: no stored one is empty.)
    const auto rowKey = [](const OpeningCost &opening) -> QString {
        // The separator keeps different ids apart: 1 and 23 would otherwise give the same key as
        // 12 and 3.
        return opening.ipId.toString() + u'|' + opening.whId.toString() + u'|' + opening.fpId.toString();
    };
    QSet<QString> updated;
    QSet<QString> skipped;
    QString firstError;
    // IS NOT DISTINCT FROM also matches null with null; a plain = would never find opening rows
    // without a warehouse.
    fb::Query update(&transaction,
                     QStringLiteral("UPDATE ITEMPTOTAL SET ITL_V1 = :COST WHERE ITL_TYPE = 0 AND IP_ID = :IP_ID "
                                    "AND WH_ID IS NOT DISTINCT FROM :WH_ID AND FP_ID = :FP_ID"));
    for (const OpeningCost &opening : std::as_const(openings)) {
        // The error is caught for each row, so one rejected update does not stop the rest.
        try {
            update.setParam(QStringLiteral("COST"), opening.cost);
            update.setParam(QStringLiteral("IP_ID"), opening.ipId);
            update.setParam(QStringLiteral("WH_ID"), opening.whId);
            update.setParam(QStringLiteral("FP_ID"), opening.fpId);
            update.execute();
            updated.insert(rowKey(opening));
        } catch (const fb::DatabaseError &error) {
            // Only the first error is kept for the message, and the size of skipped tells how many
            // rows it stands for.
            if (skipped.isEmpty())
                firstError = error.message();
            skipped.insert(rowKey(opening));
        }
    }
    // Commits the updates that succeeded even when others were skipped.
    transaction.commitRetaining();
    if (!skipped.isEmpty())
        m_failure = QCoreApplication::translate("TYearClose",
                                                "%1 γραμμές απογραφής της επόμενης χρήσης δεν ενημερώθηκαν: %2")
                        .arg(skipped.size())
                        .arg(firstError);
    return int(updated.size());
}
