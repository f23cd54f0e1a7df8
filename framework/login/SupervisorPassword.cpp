/*
 * Changes a supervisor's password in the USERS table and leaves a recovery file with its hash.
 * Load has to run before FindSupervisor or Save, since both search the cached list. Save checks
 * the input, commits the new key, writes the file and then brings the stored state to Set; for a
 * database's first supervisor password it also strips the other users. The updates here share
 * DataMod's main transaction and are committed step by step.
 */
#include "SupervisorPassword.h"

#include "PasswordStrength.h"

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/security/securityfile.h>
#include <core/ui/Dlgs.h>

#include <QDir>
#include <QFile>

namespace {

fb::Transaction &mainTransaction()
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    // Starts the shared transaction only when needed; commitRetaining and rollbackRetaining leave
    // it active for the next caller.
    if (!transaction.isActive())
        transaction.start();
    return transaction;
}

// Runs and commits one update whose SQL must name the parameter USERID, the user to be spared.
// Errors pass to the caller.
void runForOthers(const QString &sql, int userId)
{
    fb::Transaction &transaction = mainTransaction();
    fb::Query query(&transaction, sql);
    query.setParam(QStringLiteral("USERID"), userId);
    query.execute();
    transaction.commitRetaining();
}

} // namespace

void TSupervisorPassword::Load()
{
    // There is no filter on USER_ACTIVE, so an inactive supervisor can be found and is made active
    // again by Save.
    m_supervisors = ReadOperators(QStringLiteral("SELECT USER_ID, USER_CODE, USER_NAME, USER_KEY, USER_SALT, UG_ID, "
                                                 "USER_ACTIVE FROM USERS WHERE UG_ID=0 ORDER BY USER_ID"));
}

std::optional<TOperatorRecord> TSupervisorPassword::FindSupervisor(const QString &code) const
{
    return FindOperator(m_supervisors, code);
}

TSupervisorPassword::TOutcome TSupervisorPassword::Save(const QString &code, const QString &password,
                                                        const QString &confirmation, const QString &filePath)
{
    TOutcome outcome;
    const std::optional<TOperatorRecord> supervisor = FindSupervisor(code);
    if (!supervisor || supervisor->Name.isEmpty()) {
        outcome.Result = TResult::NoUser;
        return outcome;
    }
    // The rules come before the comparison: "abc" confirmed as "abd" is reported as WeakPassword,
    // not as NotConfirmed.
    if (!TPasswordStrength::MeetsMinimumRules(password)) {
        outcome.Result = TResult::WeakPassword;
        return outcome;
    }
    if (password != confirmation) {
        outcome.Result = TResult::NotConfirmed;
        return outcome;
    }

    fb::Transaction &transaction = mainTransaction();
    try {
        // A fresh salt for every save, so the same password set twice gives different keys. Key
        // and salt must be stored together, as the hash can't be repeated without its salt.
        const QString salt = RandomString(16);
        const QString hash = OperatorPasswordHash(password, salt);
        fb::Query query(&transaction, QStringLiteral("UPDATE USERS SET USER_KEY=:USER_KEY, USER_SALT=:USER_SALT, "
                                                     "USER_ACTIVE='T' WHERE USER_ID=:USER_ID"));
        query.setParam(QStringLiteral("USER_KEY"), EncodeUserKey(hash));
        query.setParam(QStringLiteral("USER_SALT"), salt);
        query.setParam(QStringLiteral("USER_ID"), supervisor->UserId);
        query.execute();
        // Committed before the file is written: if the file fails, the new password still holds
        // and the result is Saved with FileWritten false.
        transaction.commitRetaining();

        outcome.FilePath = filePath.isEmpty() ? DefaultRecoveryFilePath() : filePath;
        outcome.FileWritten = WriteRecoveryFile(hash, outcome.FilePath);
        if (!outcome.FileWritten)
            ShowMessageKind(SecurityFileWriteError(), QString(), MessageIcon::Error);

        // Read before it is overwritten, because the first-time steps below and the caller both
        // depend on the old state. After a Reset the other users are left alone.
        outcome.PreviousState = SupervisorPasswordState();
        if (outcome.PreviousState != TSupervisorState::Set)
            SetSupervisorPasswordState(TSupervisorState::Set);
        if (outcome.PreviousState == TSupervisorState::NeverSet) {
            ResetOtherUsers(supervisor->UserId);
            DowngradeOtherSupervisors(supervisor->UserId);
        }
        outcome.Result = TResult::Saved;
    } catch (const fb::DatabaseError &) {
        transaction.rollbackRetaining();
        outcome.Result = TResult::DatabaseError;
    }
    // Reloads after success and after a database error alike, so the cached keys match the table
    // again.
    Load();
    return outcome;
}

void TSupervisorPassword::ResetOtherUsers(int userId)
{
    runForOthers(QStringLiteral("UPDATE USERS SET USER_KEY=NULL, USER_SALT=NULL, USER_ACTIVE='F' WHERE USER_ID<>:USERID"),
                 userId);
}

void TSupervisorPassword::DowngradeOtherSupervisors(int userId)
{
    runForOthers(QStringLiteral("UPDATE USERS SET UG_ID=3 WHERE USER_ID<>:USERID AND UG_ID=0"), userId);
}

QString TSupervisorPassword::DefaultRecoveryFilePath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("user.kspf"));
}

bool TSupervisorPassword::WriteRecoveryFile(const QString &hash, const QString &filePath)
{
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The file exists with owner-only permissions before anything is written into
    // it; the writer then truncates it and keeps them.
    QFile file(filePath);
    // An existing file is narrowed to the owner; a new one is created empty with those rights. If
    // neither works, the write is still tried and its result returned.
    if (file.exists())
        file.setPermissions(OwnerOnly);
    else if (file.open(QIODevice::WriteOnly, OwnerOnly))
        file.close();
    return WriteSecurityFile(hash, filePath);
}
