/*
 * Reads operators from the database into memory and checks typed passwords against those copies.
 * Load must run first, and again after a key changes, because FindUser and VerifyPassword look
 * only at the list it filled. Each real attempt passes through the failed-login counter, which
 * sets the wait before the comparison and is told the outcome after it.
 */
#include "OperatorLogin.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/FailedLogins.h>
#include <core/security/SLib.h>

namespace {

const QString LastUserKey = QStringLiteral("LAST_USER");

} // namespace

QString OperatorPasswordHash(const QString &password, const QString &salt)
{
    return HashSHA256Hex(password + salt);
}

QList<TOperatorRecord> ReadOperators(const QString &sql, const QVariantMap &params)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    const std::unique_ptr<fb::Query> statement = fb::SelectRows(transaction, sql, params);
    fb::Query &query = *statement;
    QList<TOperatorRecord> users;
    while (query.next()) {
        TOperatorRecord user;
        // Columns are taken by position, so each SQL text passed in must keep this order.
        user.UserId = int(query.asInt64(0));
        user.Code = query.asString(1);
        user.Name = query.asString(2);
        user.Key = query.asString(3);
        user.Salt = query.asString(4);
        user.GroupId = int(query.asInt64(5));
        user.Active = query.asString(6) == u"T";
        users.append(user);
    }
    return users;
}

std::optional<TOperatorRecord> FindOperator(const QList<TOperatorRecord> &users, const QString &code)
{
    for (const TOperatorRecord &user : users) {
        // Compared exactly, letter case included; the first of several equal codes wins.
        if (user.Code == code)
            return user;
    }
    return std::nullopt;
}

void TOperatorLogin::Load(const QString &pcName)
{
    m_users = ReadOperators(
        QStringLiteral("SELECT U.USER_ID, U.USER_CODE, U.USER_NAME, U.USER_KEY, U.USER_SALT, U.UG_ID, U.USER_ACTIVE "
                       "FROM USERS U WHERE (U.USER_ACTIVE = 'T' AND EXISTS "
                       "(SELECT 1 FROM USERPC UP WHERE UP.USER_ID = U.USER_ID "
                       "AND UPPER(UP.UPC_NAME) = UPPER(:PCNAME))) OR U.UG_ID = 0 ORDER BY U.USER_CODE"),
        {{QStringLiteral("PCNAME"), pcName}});
}

std::optional<TOperatorRecord> TOperatorLogin::FindUser(const QString &code) const
{
    return FindOperator(m_users, code);
}

bool TOperatorLogin::VerifyPassword(const QString &code, const QString &password) const
{
    const std::optional<TOperatorRecord> user = FindUser(code);
    // Nothing typed is no try: no password is ever set empty.
    if (!user || password.isEmpty())
        return false;
    const QString hash = OperatorPasswordHash(password, user->Salt);
    // An unknown code, an empty password or a user without a name ends before the counter is
    // reached, so none of them is recorded as a failure.
    if (hash.isEmpty() || user->Name.isEmpty())
        return false;
    // Each failure of the operator makes his next try wait longer.
    const QStringList keys{OperatorLoginKey(user->UserId)};
    // The wait comes before the comparison, so a correct password typed after failures is delayed
    // too.
    LoginWait()(FailedLogins().WaitBefore(keys));
    const bool matches = hash == DecodeUserKey(user->Key);
    if (matches)
        FailedLogins().Succeeded(keys);
    else
        FailedLogins().Failed(keys);
    return matches;
}

QString TOperatorLogin::LastUserCode()
{
    return GetAppInfoValue(LastUserKey, QString());
}

void TOperatorLogin::RememberUser(const QString &code)
{
    SetAppInfoValue(LastUserKey, code);
}
