/*
 * Finds a code no other row holds and stores a row with it while other stations do the same.
 * SendWithFreeCode drives the rest: it locks the claims, lets FreeCode check or renumber the code,
 * sends, and starts over when the unique constraint refuses the row. LockCodeClaims has to come
 * before the look-up, in the same transaction, or the code found free may be stored by another
 * station before the send. Apart from such a clash, errors of the send reach the caller unchanged.
 */
#include "UniqueCode.h"

#include "AppInfo.h"
#include "dataseterror.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

namespace {

// The status of a send refused by a unique constraint or primary key.
constexpr long UniqueKeyViolation = 335544665;
// The statuses of a write that met a row another transaction wrote: a deadlock or
// update conflict once that transaction ended, a lock conflict without waiting.
constexpr long Deadlock = 335544336;
constexpr long UpdateConflict = 335544451;
constexpr long LockConflict = 335544345;

bool HasConstraint(fb::Transaction &transaction, const QString &constraint)
{
    return fb::SelectValue(transaction,
                           QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :NAME"),
                           {{QStringLiteral("NAME"), constraint}})
        .isValid();
}

} // namespace

TCodeRule ItemCodeRule()
{
    return {QStringLiteral("ITEM"), QStringLiteral("IT_CODE"), QStringLiteral("IT_ID"), QString(),
            QStringLiteral("UNQ_ITEM_CODE"), 15};
}

TCodeRule AccountCodeRule(int accType, int width)
{
    // The kind becomes part of the condition, as in "ACC_TYPE=2", so look-ups and numbering stay
    // within it. The claim lock is named by the table alone, so all account kinds share it.
    return {QStringLiteral("ACCOUNT"), QStringLiteral("ACC_CODE"), QStringLiteral("ACC_ID"),
            QStringLiteral("ACC_TYPE=") + QString::number(accType), QStringLiteral("UNQ_ACCOUNT_CODE"), width};
}

void LockCodeClaims(fb::Transaction &transaction, const TCodeRule &rule)
{
    if (!transaction.isActive())
        transaction.start();
    if (!rule.Constraint.isEmpty() && HasConstraint(transaction, rule.Constraint))
        return;
    for (int attempt = 1;; ++attempt) {
        try {
            // The row's value carries nothing: writing the row is what holds off the other
            // stations.
            fb::Query lock(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) "
                                                        "VALUES (:NAME, NULL) MATCHING (PRM_NAME)"));
            lock.setParam(QStringLiteral("NAME"), QString(QStringLiteral("CODECLAIM_") + rule.Table));
            lock.execute();
            return;
        } catch (const fb::DatabaseError &error) {
            // The other station's transaction has ended by now: its codes are visible.
            const long status = error.gdsCode();
            // A unique key violation belongs here too: when the row does not exist yet, two
            // stations may both try to insert it, and the second one is refused.
            const bool held = status == Deadlock || status == UpdateConflict || status == LockConflict
                              || status == UniqueKeyViolation;
            if (!held || attempt >= MaxCodeClaims)
                throw;
        }
    }
}

bool CodeHeldElsewhere(fb::Transaction &transaction, const TCodeRule &rule, const QString &code, const QVariant &key)
{
    // The cast lets a code longer than the column compare as different instead of failing on the
    // column's length. IS DISTINCT FROM makes a Null key, a row not stored yet, differ from every
    // stored key; with <> the comparison would be unknown and no row would be found.
    QString sql = QStringLiteral("SELECT FIRST 1 1 FROM ") + rule.Table + QStringLiteral(" WHERE ") + rule.Column
                  + QStringLiteral(" = CAST(:CODE AS VARCHAR(8191)) AND ") + rule.KeyColumn
                  + QStringLiteral(" IS DISTINCT FROM :KEY");
    if (!rule.Condition.isEmpty())
        sql += QStringLiteral(" AND ") + rule.Condition;
    return fb::SelectValue(transaction, sql, {{QStringLiteral("CODE"), code}, {QStringLiteral("KEY"), key}}).isValid();
}

bool IsCodeClash(const fb::DatabaseError &error, const TCodeRule &rule)
{
    // The name is matched with its quotes, so a constraint whose name merely begins the same does
    // not count, nor does a violated primary key.
    return error.gdsCode() == UniqueKeyViolation && !rule.Constraint.isEmpty()
           && error.message().contains(u'"' + rule.Constraint + u'"', Qt::CaseInsensitive);
}

QString DuplicateCodeMessage(const QString &code)
{
    return QCoreApplication::translate("UniqueCode", "Ο κωδικός υπάρχει ήδη") + QStringLiteral("\r\n(") + code + u')';
}

QString FreeCode(fb::Transaction &transaction, const TCodeRule &rule, const QString &code, const QString &pattern,
                 const QVariant &key)
{
    QString current = code;
    for (int claim = 1;; ++claim) {
        if (!CodeHeldElsewhere(transaction, rule, current, key))
            return current;
        // Up to 50 new numbers are tried, and the last of them is still checked before the code is
        // refused.
        if (pattern.isEmpty() || claim > MaxCodeClaims)
            throw DataSetError(DuplicateCodeMessage(current));
        // Another station may store the next code between the look-up and the check:
        // the pattern is numbered again from what is stored then.
        const QString next = NextCode(transaction, pattern, rule.Column, rule.Table, rule.Condition, rule.Width);
        // A pattern whose number cannot grow any further gives a stored code back.
        if (next == current)
            throw DataSetError(DuplicateCodeMessage(next));
        current = next;
    }
}

QString SendWithFreeCode(fb::Transaction &transaction, const TCodeRule &rule, const QString &code,
                         const QString &pattern, const QVariant &key,
                         const std::function<void(const QString &code)> &send, const std::function<void()> &undo)
{
    QString current = code;
    for (int claim = 1;; ++claim) {
        LockCodeClaims(transaction, rule);
        // After a clash current is the code just refused. If the other station's row is now
        // visible, a pattern leads to the next code and a typed one ends in DataSetError.
        current = FreeCode(transaction, rule, current, pattern, key);
        try {
            send(current);
            return current;
        } catch (const fb::DatabaseError &error) {
            if (!IsCodeClash(error, rule))
                throw;
            if (claim >= MaxCodeClaims)
                throw DataSetError(DuplicateCodeMessage(current));
            // The transaction stays active but loses everything written in it so far, not only the
            // refused row. What else it held has to be written again by send, or must not be in it
            // when this function is called.
            transaction.rollbackRetaining();
            if (undo)
                undo();
        }
    }
}
