#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QString>

#include <chrono>
#include <future>
#include <thread>

// Another station writing to the test's database at the same moment: on a connection
// of its own it runs sql in a transaction, and commits it a moment later. The
// constructor returns once the statement ran, so the caller's save meets the
// uncommitted row and waits for it.
class ConcurrentStation final
{
public:
    explicit ConcurrentStation(const QString &sql)
    {
        std::promise<void> ran;
        std::future<void> done = ran.get_future();
        m_thread = std::thread([sql, path = DataMod->IBase.databaseName(), params = DataMod->IBase.params(),
                                ran = std::move(ran)]() mutable {
            fb::Connection connection;
            connection.setDatabaseName(path);
            connection.setParams(params);
            connection.open();
            fb::Transaction transaction(&connection);
            transaction.start();
            fb::Query(&transaction, sql).execute();
            ran.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            transaction.commit();
        });
        done.wait();
    }
    ~ConcurrentStation() { m_thread.join(); }
    ConcurrentStation(const ConcurrentStation &) = delete;
    ConcurrentStation &operator=(const ConcurrentStation &) = delete;

private:
    std::thread m_thread;
};
