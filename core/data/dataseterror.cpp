#include "dataseterror.h"

#include <core/db/fberror.h>

DataSetError::DataSetError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void Abort()
{
    throw EAbort();
}

bool IsLockConflict(const fb::DatabaseError &error)
{
    constexpr long lockConflict = 335544345;  // isc_lock_conflict
    constexpr long deadlock = 335544336;      // isc_deadlock
    constexpr long updateConflict = 335544451; // isc_update_conflict
    constexpr long lockTimeout = 335544510;   // isc_lock_timeout
    const long gds = error.gdsCode();
    return error.sqlCode() == -913 || gds == lockConflict || gds == deadlock || gds == updateConflict
        || gds == lockTimeout;
}
