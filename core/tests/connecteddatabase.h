#pragma once

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <testsupport/testdatabase.h>

// A database of the test's own, open (embedded) with a read-committed transaction
// on it, as the program's default one is; the test makes its tables in SetUp.
class ConnectedDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        connection.setDatabaseName(db.path());
        connection.setParams({QStringLiteral("user_name=SYSDBA")});
        connection.open();
        transaction.setConnection(&connection);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }

    fb::Connection connection;
    fb::Transaction transaction;
};
