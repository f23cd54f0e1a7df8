/*
 * Writes users and their workstations straight into the tables, and reads them back, on DataMod's
 * transaction. Each writing helper ends with a retaining commit: other connections can then see
 * the row, while the transaction stays active for the next helper without a new start.
 */
#include "loginfixture.h"

#include <framework/login/OperatorLogin.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>

void LoginTest::addUser(int userId, const QString &code, const QString &name, int groupId, bool active,
                        const QString &password)
{
    // The same salt goes into the hash and into USER_SALT, as the key could not be recomputed from
    // the password otherwise. With an empty password both columns become NULL.
    const QString salt = password.isEmpty() ? QString() : RandomString(16);
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, "
                                   "USER_SALT) VALUES (:ID, :CODE, :NAME, :UG, :ACTIVE, :KEY, :SALT)"));
    query.setParam(QStringLiteral("ID"), userId);
    query.setParam(QStringLiteral("CODE"), code);
    query.setParam(QStringLiteral("NAME"), name);
    query.setParam(QStringLiteral("UG"), groupId);
    query.setParam(QStringLiteral("ACTIVE"), active ? QStringLiteral("T") : QStringLiteral("F"));
    query.setParam(QStringLiteral("KEY"),
                   password.isEmpty() ? QVariant() : QVariant(EncodeUserKey(OperatorPasswordHash(password, salt))));
    query.setParam(QStringLiteral("SALT"), salt.isEmpty() ? QVariant() : QVariant(salt));
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

void LoginTest::addUserPc(int userId, const QString &pcName)
{
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("INSERT INTO USERPC (UPC_ID, UPC_NAME, USER_ID, REC_VERSION) "
                                                            "VALUES (:ID, :NAME, :USER_ID, 1)"));
    // Ids count up from 1 within one fixture object, so rows added here never collide with each
    // other.
    query.setParam(QStringLiteral("ID"), m_nextPcId++);
    query.setParam(QStringLiteral("NAME"), pcName);
    query.setParam(QStringLiteral("USER_ID"), userId);
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

void LoginTest::exec(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

QVariant LoginTest::value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

QVariant LoginTest::userField(int userId, const QString &field)
{
    // A column name cannot be a parameter, so it is put into the text; only the id is bound.
    return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT %1 FROM USERS WHERE USER_ID = :ID").arg(field),
                           {{QStringLiteral("ID"), userId}});
}
