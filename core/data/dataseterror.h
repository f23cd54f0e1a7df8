#pragma once

#include "EAbort.h"

#include <QList>
#include <QString>

#include <stdexcept>

namespace fb {
class DatabaseError;
}

class TDataSet;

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

// The database's refusal in the user's words. A value the database found missing is named
// by the caption of the field that shows its column in one of the window's data sets, as the
// window's own check of required fields names it, and so is a number beyond what its column holds
// ("Αριθμός εκτός ορίων: Χονδ.Τιμή"); a column no data set shows keeps the database's own wording.
QString RefusalInWords(const fb::DatabaseError &error, const QList<TDataSet *> &dataSets);
