#pragma once

#include "EAbort.h"

#include <QString>

#include <stdexcept>

namespace fb {
class DatabaseError;
}

// A dataset used in a way its state or definition does not allow ("Field 'X' not
// found", "Dataset not in edit or insert mode"). The message is shown to the user.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Throws EAbort.
[[noreturn]] void Abort();

// True for the errors a save retries after a rollback: SQLCODE -913 (deadlock,
// update conflict) and the lock conflict of a no-wait or timed-out transaction.
bool IsLockConflict(const fb::DatabaseError &error);
