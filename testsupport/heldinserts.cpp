/*
 * Makes an insert stop half done in one attachment by a row lock held in another. The constructor
 * creates the tables and the trigger. Hold locks the gate row in a transaction left open and lists
 * the attachment, whose next insert then runs into that lock inside the trigger. A test runs that
 * insert on a TStationThread, takes its attachment number from AttachmentOf beforehand, and uses
 * WaitUntilRunning to learn that it has got there before calling Release.
 */
#include "heldinserts.h"

#include <core/db/fbquery.h>

#include <QThread>

namespace {

void Run(fb::Connection &connection, const QString &sql)
{
    // One transaction for each statement: a table has to be committed before the next statement
    // can use it.
    fb::Transaction transaction(&connection);
    transaction.start();
    fb::Query statement(&transaction, sql);
    statement.execute();
    transaction.commit();
}

} // namespace

THeldInserts::THeldInserts(const QString &path, const QStringList &params, const QString &table)
    : m_table(table)
{
    m_connection.setDatabaseName(path);
    m_connection.setParams(params);
    m_connection.open();
    Run(m_connection, QStringLiteral("CREATE TABLE TEST_HELD_ATTACHMENT (ATT BIGINT)"));
    Run(m_connection, QStringLiteral("CREATE TABLE TEST_HELD_GATE (G INTEGER)"));
    Run(m_connection, QStringLiteral("INSERT INTO TEST_HELD_GATE (G) VALUES (0)"));
    // Position 99 puts the wait behind the table's triggers of lower position, so their work is
    // already done when the insert stops.
    Run(m_connection, QStringLiteral("CREATE TRIGGER TEST_HELD_%1 FOR %1 ACTIVE AFTER INSERT POSITION 99 AS BEGIN "
                                     "IF (EXISTS (SELECT 1 FROM TEST_HELD_ATTACHMENT WHERE ATT = CURRENT_CONNECTION)) "
                                     "THEN UPDATE TEST_HELD_GATE SET G = G + 1; END")
                          .arg(table));
}

THeldInserts::~THeldInserts()
{
    // An exception must not leave a destructor, so a failing statement ends the cleanup quietly.
    try {
        Release();
        Run(m_connection, QStringLiteral("DROP TRIGGER TEST_HELD_%1").arg(m_table));
    } catch (const std::exception &) {
        // The test's database goes with it.
    }
}

void THeldInserts::Hold(qint64 attachment)
{
    // A second Hold before Release finds the gate locked already and only adds its attachment to
    // the list.
    if (!m_lock.isActive()) {
        m_lock.start();
        fb::Query lock(&m_lock, QStringLiteral("UPDATE TEST_HELD_GATE SET G = G + 1"));
        lock.execute();
    }
    // Committed apart from m_lock, whose open transaction would keep the row invisible to the
    // trigger in the other attachment.
    fb::Transaction add(&m_connection);
    add.start();
    fb::Query insert(&add, QStringLiteral("INSERT INTO TEST_HELD_ATTACHMENT (ATT) VALUES (:ATT)"));
    insert.setParam(QStringLiteral("ATT"), attachment);
    insert.execute();
    add.commit();
}

void THeldInserts::Release()
{
    // Rolled back, the lock leaves the gate row as it was: the waiting update goes on.
    if (m_lock.isActive())
        m_lock.rollback();
    Run(m_connection, QStringLiteral("DELETE FROM TEST_HELD_ATTACHMENT"));
}

qint64 AttachmentOf(fb::Transaction &transaction)
{
    if (!transaction.isActive())
        transaction.start();
    return fb::SelectValue(transaction, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
}

bool WaitUntilRunning(const QString &path, const QStringList &params, qint64 attachment, const QStringList &texts,
                      const std::function<bool()> &done)
{
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.setParams(params);
    connection.open();
    for (;;) {
        // The monitoring tables keep one picture for a whole transaction, so each look needs a new
        // one.
        fb::Transaction look(&connection);
        look.start();
        bool running = false;
        for (const QString &text : texts)
            running = running
                || fb::SelectValue(look,
                                   QStringLiteral("SELECT FIRST 1 1 FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = :ATT "
                                                  "AND MON$STATE = 1 AND MON$SQL_TEXT CONTAINING :TEXT"),
                                   {{QStringLiteral("ATT"), attachment}, {QStringLiteral("TEXT"), text}})
                       .isValid();
        look.rollback();
        if (running)
            return true;
        // Asked after the look, so a statement seen running wins over work that has just ended.
        if (done())
            return false;
        QThread::msleep(5);
    }
}

// The thread starts inside the initialiser list, so m_done must stay declared before m_thread. An
// exception leaving work would end the process.
TStationThread::TStationThread(std::function<void()> work)
    : m_thread([this, work = std::move(work)] {
        work();
        m_done = true;
    })
{
}

TStationThread::~TStationThread()
{
    Join();
}

void TStationThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
