#pragma once

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace fb {
class Transaction;
}

// Two stations at one moment, made to meet where a test wants them: the inserts
// of one attachment into a table stop inside their statement, as a station's save
// that has written part of a document and not yet committed, until Release. A
// trigger of the table makes an insert of a held attachment wait for a row that
// this object keeps locked; Release rolls its lock back, and the insert goes on.
class THeldInserts final
{
public:
    // Adds the trigger (and its two small tables) to the database at path.
    THeldInserts(const QString &path, const QStringList &params, const QString &table);
    ~THeldInserts();
    THeldInserts(const THeldInserts &) = delete;
    THeldInserts &operator=(const THeldInserts &) = delete;

    // From now on the attachment's inserts into the table wait (until Release).
    void Hold(qint64 attachment);
    void Release();

private:
    fb::Connection m_connection;
    fb::Transaction m_lock{&m_connection};
    QString m_table;
};

// The attachment of a transaction's connection (CURRENT_CONNECTION).
qint64 AttachmentOf(fb::Transaction &transaction);

// Waits until the attachment runs a statement whose text holds one of texts (a
// statement that stands waiting on a lock), or until done() says the work has
// ended without it; true in the first case. Reads the database's monitoring
// tables through a connection of its own.
bool WaitUntilRunning(const QString &path, const QStringList &params, qint64 attachment, const QStringList &texts,
                      const std::function<bool()> &done);

// A station's work on a thread of its own: started at once, joined when the object
// goes (or by Join), and whether it has ended, for WaitUntilRunning.
class TStationThread final
{
public:
    explicit TStationThread(std::function<void()> work);
    ~TStationThread();
    TStationThread(const TStationThread &) = delete;
    TStationThread &operator=(const TStationThread &) = delete;
    bool Done() const { return m_done; }
    void Join();

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
