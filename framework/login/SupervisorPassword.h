#pragma once

#include "OperatorLogin.h"
#include "SupervisorState.h"

#include <QList>
#include <QString>

#include <optional>

// Setting a supervisor's password: the rules, the stored key and salt, the
// recovery file and the database's supervisor state. The very first supervisor
// password of a database also clears every other user's key and moves the other
// supervisors to group 3.
class TSupervisorPassword final
{
public:
    enum class TResult { Saved, NoUser, WeakPassword, NotConfirmed, DatabaseError };

    struct TOutcome
    {
        TResult Result = TResult::NoUser;
        TSupervisorState PreviousState = TSupervisorState::NeverSet;
        bool FileWritten = false;
        QString FilePath;
    };

    // Reads the users of group 0.
    void Load();
    const QList<TOperatorRecord> &Supervisors() const { return m_supervisors; }
    std::optional<TOperatorRecord> FindSupervisor(const QString &code) const;

    // Checks and stores the password of the supervisor with the code; the
    // recovery file goes to filePath, or to "user.kspf" in the program folder
    // when it is empty. A database error is rolled back.
    TOutcome Save(const QString &code, const QString &password, const QString &confirmation,
                  const QString &filePath = QString());

    // Empties key and salt of every other user and makes them inactive.
    static void ResetOtherUsers(int userId);
    // Moves every other user of group 0 to group 3.
    static void DowngradeOtherSupervisors(int userId);

    // The default place of the recovery file.
    static QString DefaultRecoveryFilePath();
    // Writes the recovery file holding the hash, readable and writable by its
    // owner only; a failure shows the file routine's error box.
    static bool WriteRecoveryFile(const QString &hash, const QString &filePath);

private:
    QList<TOperatorRecord> m_supervisors;
};
