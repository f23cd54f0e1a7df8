#pragma once

#include <QString>

// Clearing a supervisor's password with the recovery file the supervisor dialog
// left behind.
class TPasswordRecovery final
{
public:
    // The file deciphers to a recovery block whose text is the hash behind the
    // stored key. A missing, unreadable or foreign file does not verify.
    static bool VerifySecurityFile(const QString &fileName, const QString &storedKey);
    // When the file verifies: the state becomes "reset", the user's key and salt
    // are emptied, the change is committed and the file is deleted. False, with
    // nothing changed, when it does not verify or the database refuses.
    static bool ResetPassword(int userId, const QString &storedKey, const QString &fileName);
};
