#include "ReportUserAccount.h"
#include "UserSql.h"

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

qint64 SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TUserSqlSession::TUserSqlSession(fb::Connection *main) : m_main(main) {}

TUserSqlSession::~TUserSqlSession()
{
    try {
        Rollback();
    } catch (const std::exception &) {
        // Nothing was written; the attachment closes with the session.
    }
    m_transaction.reset();
}

fb::Transaction &TUserSqlSession::Transaction()
{
    if (!m_connection || !m_connection->isConnected())
        open();
    if (!m_transaction->isActive())
        m_transaction->start();
    return *m_transaction;
}

void TUserSqlSession::RequireQueryExpression(const QString &sql)
{
    QString text = sql.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    // A sub-query holds a query expression and nothing else; the line break ends
    // a line comment at the end of the text.
    fb::Query subQuery(&Transaction(),
                       QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (") + text + QStringLiteral("\n)"));
    subQuery.prepare();
}

void TUserSqlSession::Rollback()
{
    if (m_transaction && m_transaction->isActive())
        m_transaction->rollback();
}

bool TUserSqlSession::OpenOffThread(TDataSet &dataSet, bool readAll)
{
    if (m_running)
        throw fb::UsageError(QStringLiteral("TUserSqlSession: a statement runs already"));
    // The log-in happens here, before the worker starts.
    Transaction();
    m_cancelAsked = false;
    m_aborted = false;
    m_stopAskedAt = 0;
    m_running = true;
    dataSet.DisableControls();
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            dataSet.Open();
            if (readAll)
                dataSet.FetchAll();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A cancel that reaches the server between two of the worker's calls finds
    // nothing to stop, and a sort does not look for one: the stop is pressed
    // again until the work has ended, past its grace by ending the attachment.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &loop, [this] {
        if (m_cancelAsked)
            pressStop();
    });
    again.start(StopStep);
    if (!done)
        loop.exec();
    // The program may be ending, which ends every event loop at once: the work is
    // stopped, not waited for.
    while (!done) {
        Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    again.stop();
    const bool stopped = m_cancelAsked;
    if (failure || stopped) {
        try {
            dataSet.Close();
        } catch (const std::exception &) {
            // The cursor went with the statement's failure or its attachment.
        }
    }
    dataSet.EnableControls();
    if (stopped) {
        // Whatever the statement did meanwhile (failed as cancelled, as shut down,
        // or ended just before), the attachment may hold a cancel the server has
        // not delivered yet: it is ended, and the next statement logs in afresh.
        endAttachment();
        m_running = false;
        return false;
    }
    m_running = false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void TUserSqlSession::Cancel()
{
    if (!m_running)
        return;
    qint64 never = 0;
    m_stopAskedAt.compare_exchange_strong(never, SteadyNow());
    m_cancelAsked = true;
    pressStop();
}

void TUserSqlSession::pressStop()
{
    const std::lock_guard lock(m_stopLock);
    if (m_aborted || !m_running || !m_connection)
        return;
    if (SteadyNow() - m_stopAskedAt >= StopGrace) {
        m_aborted = true;
        m_connection->abortOperation();
    } else {
        m_connection->cancelOperation();
    }
}

void TUserSqlSession::endAttachment()
{
    const std::lock_guard lock(m_stopLock);
    try {
        m_connection->close();
    } catch (const fb::DatabaseError &) {
        // An ended attachment cannot be detached; it is released all the same.
    }
}

void TUserSqlSession::open()
{
    if (!m_main && !DataMod)
        throw fb::UsageError(QStringLiteral("TUserSqlSession: no database"));
    fb::Connection &main = m_main ? *m_main : DataMod->IBase;
    const TReportLogin login = PrepareReportLogin(main);
    if (!m_connection)
        m_connection = std::make_unique<fb::Connection>();
    if (!m_transaction) {
        m_transaction = std::make_unique<fb::Transaction>(m_connection.get());
        m_transaction->setParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                                  QStringLiteral("rec_version"), QStringLiteral("wait")});
        m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    }
    m_connection->setDatabaseName(main.databaseName());
    QStringList params{QStringLiteral("user_name=") + login.User, QStringLiteral("sql_role_name=") + UserSqlRole};
    if (login.Server)
        params << QStringLiteral("password=") + login.Password;
    m_connection->setParams(params);
    // A server that does not know the user yet gets it from its administrator
    // first; a user that logs in with another password waits for a station's
    // start.
    if (login.Server)
        CreateMissingReportUser(main, login);
    m_connection->open();
    // A user named like the owner or an administrator would read everything.
    m_transaction->start();
    bool privileged = true;
    try {
        fb::Query probe(m_transaction.get(), QStringLiteral("SELECT FIRST 0 USER_KEY FROM USERS"));
        probe.execute();
    } catch (const fb::DatabaseError &) {
        privileged = false;
    }
    m_transaction->rollback();
    if (privileged) {
        m_connection->close();
        throw fb::UsageError(QStringLiteral("ReportUser: ") + login.User + QStringLiteral(" reads the operators"));
    }
}
