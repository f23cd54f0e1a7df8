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

} // namespace

TCodeRule ItemCodeRule()
{
    return {QStringLiteral("ITEM"), QStringLiteral("IT_CODE"), QStringLiteral("IT_ID"), QString(),
            QStringLiteral("UNQ_ITEM_CODE"), 15};
}

TCodeRule AccountCodeRule(int accType, int width)
{
    return {QStringLiteral("ACCOUNT"), QStringLiteral("ACC_CODE"), QStringLiteral("ACC_ID"),
            QStringLiteral("ACC_TYPE=") + QString::number(accType), QStringLiteral("UNQ_ACCOUNT_CODE"), width};
}

bool CodeHeldElsewhere(fb::Transaction &transaction, const TCodeRule &rule, const QString &code, const QVariant &key)
{
    QString sql = QStringLiteral("SELECT FIRST 1 1 FROM ") + rule.Table + QStringLiteral(" WHERE ") + rule.Column
                  + QStringLiteral(" = CAST(:CODE AS VARCHAR(8191)) AND ") + rule.KeyColumn
                  + QStringLiteral(" IS DISTINCT FROM :KEY");
    if (!rule.Condition.isEmpty())
        sql += QStringLiteral(" AND ") + rule.Condition;
    return fb::SelectValue(transaction, sql, {{QStringLiteral("CODE"), code}, {QStringLiteral("KEY"), key}}).isValid();
}

bool IsCodeClash(const fb::DatabaseError &error, const TCodeRule &rule)
{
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
    if (!CodeHeldElsewhere(transaction, rule, code, key))
        return code;
    if (pattern.isEmpty())
        throw DataSetError(DuplicateCodeMessage(code));
    const QString next = NextCode(transaction, pattern, rule.Column, rule.Table, rule.Condition, rule.Width);
    // A pattern whose number cannot grow any further gives a stored code back.
    if (next == code || CodeHeldElsewhere(transaction, rule, next, key))
        throw DataSetError(DuplicateCodeMessage(next));
    return next;
}

QString SendWithFreeCode(fb::Transaction &transaction, const TCodeRule &rule, const QString &code,
                         const QString &pattern, const QVariant &key,
                         const std::function<void(const QString &code)> &send, const std::function<void()> &undo)
{
    QString current = code;
    for (int claim = 1;; ++claim) {
        current = FreeCode(transaction, rule, current, pattern, key);
        try {
            send(current);
            return current;
        } catch (const fb::DatabaseError &error) {
            if (!IsCodeClash(error, rule))
                throw;
            if (claim >= MaxCodeClaims)
                throw DataSetError(DuplicateCodeMessage(current));
            transaction.rollbackRetaining();
            if (undo)
                undo();
        }
    }
}
