/*
 * Lets a recovery file that matches a user's stored key clear that key and its salt in the
 * database.
 */
#include "PasswordRecovery.h"

#include "SupervisorState.h"

#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/security/securityfile.h>

#include <QByteArray>
#include <QFile>

bool TPasswordRecovery::VerifySecurityFile(const QString &fileName, const QString &storedKey)
{
    QByteArray block(SecurityBlockSize, '\0');
    try {
        ReadSecurityFile(fileName, block);
    } catch (const SecurityFileError &) {
        return false;
    }
    // The text is stored behind its length byte; read as unsigned, 200 stays 200 instead of
    // turning negative.
    const int length = quint8(block.at(SecurityTextOffset));
    if (length == 0)
        return false;
    const QByteArray text = block.mid(SecurityTextOffset + 1, length);
    return text == DecodeUserKey(storedKey).toLatin1();
}

bool TPasswordRecovery::ResetPassword(int userId, const QString &storedKey, const QString &fileName)
{
    if (!VerifySecurityFile(fileName, storedKey))
        return false;
    fb::Transaction &transaction = DataMod->IBTransaction;
    try {
        // Joins a transaction already open; the retaining commit and rollback keep it open
        // afterwards.
        if (!transaction.isActive())
            transaction.start();
        fb::Query query(&transaction, QStringLiteral("UPDATE USERS SET USER_KEY=NULL, USER_SALT=NULL WHERE USER_ID=:USERID"));
        query.setParam(QStringLiteral("USERID"), userId);
        query.execute();
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &) {
        transaction.rollbackRetaining();
        return false;
    }
    // Only after the commit: a database error leaves both the state and the file as they were, so
    // the reset can be tried again.
    SetSupervisorPasswordState(TSupervisorState::Reset);
    QFile::remove(fileName);
    return true;
}
