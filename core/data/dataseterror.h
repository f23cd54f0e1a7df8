#pragma once

#include "EAbort.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <utility>
#include <vector>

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

// A change refused because the row is no longer as the dataset read it: another
// window, station or till changed or deleted it since. The message says what
// changed, a line a change (Changes), under a heading and over an ending that say
// what became of the change; Current holds the row's values now by field slot,
// which the dataset takes for the fields the user left as they were read.
class TRowChangedError : public DataSetError
{
public:
    // What the refusal met: the row changed, the row gone (the change refused), or the
    // row changed under a delete (the delete refused).
    enum TRefusal { RowChanged, RowGone, DeleteRefused };

    TRowChangedError(TRefusal refusal, QStringList changes, std::vector<std::pair<int, QVariant>> current);
    // The refusals of several rows met by one save, told at once: every change under one
    // heading, so that the next save, made knowing, meets none of them again.
    static TRowChangedError Joined(const std::vector<TRowChangedError> &refusals);

    TRefusal Refusal() const { return m_refusal; }
    const QStringList &Changes() const { return m_changes; }
    const std::vector<std::pair<int, QVariant>> &Current() const { return m_current; }
    bool Gone() const { return m_refusal == RowGone; }

private:
    TRefusal m_refusal;
    QStringList m_changes;
    std::vector<std::pair<int, QVariant>> m_current;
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
