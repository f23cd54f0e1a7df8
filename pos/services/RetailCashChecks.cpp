/*
 * Answers questions about an operator's cash drawer from today's receipts and payments: which move
 * is allowed, how much cash there is, whether it passes a limit, and what the moves were. These
 * reads share no state beyond the caller's transaction, and the day is the database's
 * CURRENT_DATE. Two functions write to APPINFO: LockCashShift leaves its row uncommitted so that
 * it holds as a lock, while NextEftReference commits. A lock meant to cover a check and the move
 * after it must be taken first, in the same transaction.
 */
#include "RetailCashChecks.h"

#include <documents/model/DocumentModel.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <cmath>

namespace {

// One matching row is enough, so only the first is fetched. The condition on P.PK_ID also drops
// receipts without a payment, despite the outer join. A shift opened yesterday does not count.
bool HasMove(fb::Transaction &transaction, int userId, int payKind)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT R.RC_VALUE, P.PK_ID FROM RECEIPT R LEFT OUTER JOIN PAYMENT P ON P.RC_ID= R.RC_ID "
                                   "AND P.PT_POS=R.RC_POS WHERE R.RC_DATE=CURRENT_DATE AND R.RC_OPERATOR=:USERID AND "
                                   "P.PK_ID=:PKID "));
    query.setParam(QStringLiteral("USERID"), userId);
    query.setParam(QStringLiteral("PKID"), payKind);
    query.execute();
    return query.next() && query.asInt64(1) != 0;
}

} // namespace

int GetCashState(fb::Transaction &transaction, bool shiftsEnabled, int userId, int kind)
{
    if (!shiftsEnabled)
        return 0;
    // Opening looks only for an earlier opening, so after a closing it still gives 1: a shift
    // cannot be opened twice in a day.
    switch (kind) {
    case 1:
        return HasMove(transaction, userId, 1) ? 1 : 0;
    case 2:
    case 3:
    case 4:
        // The opening is tested before the closing, so 4 is returned only for a shift that was
        // opened. After an opening and a closing, a deposit gives 4.
        if (!HasMove(transaction, userId, 1))
            return 3;
        return HasMove(transaction, userId, 4) ? 4 : 0;
    default:
        return 0;
    }
}

void LockCashShift(fb::Transaction &transaction, int userId)
{
    // Matching on the name gives each operator one row, such as POS_SHIFT_7 for user 7, so
    // different operators do not wait for each other. The row is written even if it exists,
    // because the write is what locks it.
    fb::Query lock(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT, PRM_DATE) "
                                                "VALUES (:NAME, :USERID, CURRENT_TIMESTAMP) MATCHING (PRM_NAME)"));
    lock.setParam(QStringLiteral("NAME"), QStringLiteral("POS_SHIFT_%1").arg(userId));
    lock.setParam(QStringLiteral("USERID"), userId);
    lock.execute();
}

// Example with a sign of 1: a float of 100 (type 5, cash factor 1), a cash sale of 30, a card sale
// of 20 tendered as 25 (type 2, cash factor 0) and a withdrawal of 40 (type 6) give 100 + 30 - 5 -
// 40 = 85.
double GetCashTotal(fb::Transaction &transaction, int userId)
{
    // What the drawer holds: the float and the deposits, the cash kept from the
    // sales (PT_VALUE: what was tendered less the change), less the withdrawals and
    // the cash paid back on returns; each payment by its own pay kind, since a
    // till movement's series may name no pay mode. The change of a sale paid above
    // its amount in a pay mode that brings no cash (a card) leaves the drawer too:
    // what was tendered, in the local currency (PT_CURRVALUE over the pay mode's
    // rate), less what it paid.
    const QString returned = PaymentReturnSignSql(QStringLiteral("DK"), QStringLiteral("PK"));
    // 50 at a rate of 1.25 is 40 in local currency. A missing or zero rate takes the second
    // branch, which leaves the amount as it is and avoids a division by zero.
    const QString tendered = QStringLiteral("IIF(C.CUR_BALANCE > 0, P.PT_CURRVALUE / C.CUR_BALANCE, P.PT_CURRVALUE)");
    // The 0.005 margin keeps rounding left by the rate division from counting as change.
    const QString change = QStringLiteral("IIF(PK.PK_TYPE = 2 AND COALESCE(PK.PK_CASH_F, 0) = 0 AND %1 - P.PT_VALUE > 0.005, "
                                          "%1 - P.PT_VALUE, 0)")
                               .arg(tendered);
    fb::Query query(&transaction,
                    QStringLiteral("SELECT SUM(IIF(PK.PK_TYPE IN(2,5), (P.PT_VALUE * PK.PK_CASH_F - %2) * %1, 0)) AS RVALUE, "
                                   "SUM(IIF(PK.PK_ID=3, P.PT_VALUE, 0)) AS RVALUE2 FROM RECEIPT R JOIN "
                                   "PAYMENT P ON P.RC_ID= R.RC_ID AND P.PT_POS=R.RC_POS LEFT OUTER JOIN PAYKIND PK ON "
                                   "PK.PK_ID=P.PK_ID LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND "
                                   "LEFT OUTER JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID "
                                   "LEFT OUTER JOIN CURRENCY C ON C.CUR_ID = PM.CUR_ID WHERE "
                                   "R.RC_DATE=CURRENT_DATE AND R.RC_OPERATOR=:USERID AND PK.PK_TYPE IN(2,5,6) ")
                        .arg(returned, change));
    query.setParam(QStringLiteral("USERID"), userId);
    query.execute();
    if (!query.next())
        return 0;
    return query.asDouble(0) - query.asDouble(1);
}

// Unlike GetCashTotal, this does not filter on pay type or subtract withdrawals and non-cash
// change separately, so the two figures can differ.
bool CashAboveLimit(fb::Transaction &transaction, bool shiftsEnabled, int userId, int limit)
{
    if (!shiftsEnabled)
        return false;
    // Summed per payment: a receipt paid in several parts counts once; cash paid
    // back on a return counts against it, as in the drawer's total.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT SUM(P.PT_VALUE*PK.PK_CASH_F*%1) AS CASH_VALUE FROM RECEIPT R LEFT OUTER JOIN "
                                   "PAYMENT P ON P.RC_ID= R.RC_ID AND P.PT_POS=R.RC_POS LEFT OUTER JOIN PAYKIND PK ON "
                                   "P.PK_ID=PK.PK_ID LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND WHERE "
                                   "R.RC_DATE=CURRENT_DATE AND R.RC_OPERATOR=:USERID")
                        .arg(PaymentReturnSignSql(QStringLiteral("DK"), QStringLiteral("PK"))));
    query.setParam(QStringLiteral("USERID"), userId);
    query.execute();
    // The sum is null when nothing was summed, which counts as not above the limit.
    if (!query.next() || query.isNull(0))
        return false;
    // The cash is rounded to whole units before a strict comparison: with a limit of 500, 500.49
    // does not pass and 500.50 does.
    return limit < std::llround(query.asDouble(0));
}

QStringList CashReportLines(fb::Transaction &transaction, int userId, int kind, int currencyDecimals,
                            const QString &currencySign)
{
    // FIRST 1 with the descending order picks the latest move of one kind; kind 4 drops the FIRST
    // and sorts ascending to list the whole day.
    const QString sql = QStringLiteral("SELECT ") + (kind != 4 ? QStringLiteral("FIRST 1 ") : QString())
                        + QStringLiteral("R.RC_DATE, R.RC_TIME, P.PT_CURRVALUE, PM.PM_DESC FROM RECEIPT R LEFT OUTER "
                                         "JOIN PAYMENT P ON P.RC_ID=R.RC_ID AND P.PT_POS=R.RC_POS LEFT OUTER JOIN "
                                         "PAYMODE PM ON PM.PM_ID=P.PM_ID LEFT OUTER JOIN PAYKIND PK ON PK.PK_ID=P.PK_ID "
                                         "WHERE RC_DATE=CURRENT_DATE AND R.RC_OPERATOR=:USERID AND PK.PK_TYPE IN (5,6) "
                                         "AND P.PK_ID IN (")
                        + (kind == 4 ? QStringLiteral("1,2,3,4") : QString::number(kind))
                        + QStringLiteral(") ORDER BY R.RC_TIME ") + (kind == 4 ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    fb::Query query(&transaction, sql);
    query.setParam(QStringLiteral("USERID"), userId);
    query.execute();
    QStringList lines;
    // QString::number writes a point whatever the locale, so the comma is put in afterwards, in
    // the number only: 12.5 with two decimals becomes "12,50".
    while (query.next())
        lines.append(query.asTime(1).toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ") + query.asString(3)
                     + u' ' + QString::number(query.asDouble(2), 'f', currencyDecimals).replace(u'.', u',')
                     + currencySign);
    return lines;
}

int NextEftReference(fb::Transaction &transaction)
{
    // Raising and reading the number in one statement leaves no gap in which another till could
    // read the same value. A null counter counts as 0 and gives 1.
    fb::Query update(&transaction,
                     QStringLiteral("UPDATE APPINFO SET PRM_INT = COALESCE(PRM_INT, 0) + 1 WHERE PRM_NAME = 'ECR_RF_NO' "
                                    "RETURNING PRM_INT"));
    update.execute();
    int number = 1;
    if (update.rowsAffected() >= 1 && !update.isNull(0)) {
        number = int(update.asInt64(0));
    } else {
        // With no counter row yet, 1 is both stored and returned, so the next call gives 2.
        fb::Query insert(&transaction,
                         QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('ECR_RF_NO', 1)"));
        insert.execute();
    }
    // This commits all pending work on the transaction, including a row written by LockCashShift,
    // whose lock then ends; the transaction itself stays usable.
    transaction.commitRetaining();
    return number;
}
