#pragma once

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QString>

// A work table as another workstation holds it: a connection of its own to the
// database at path has made table a table of its connection's rows with columns
// of its own, has staged a row in it and keeps its insert prepared, until the
// object goes.
class HeldWorkTable
{
public:
    HeldWorkTable(const QString &path, const QString &table, const QString &columns = QStringLiteral("OTHER INTEGER"))
    {
        connection.setDatabaseName(path);
        connection.setParams({QStringLiteral("user_name=SYSDBA")});
        connection.open();
        fb::ExecuteWrite(transaction, QStringLiteral("CREATE GLOBAL TEMPORARY TABLE %1 (%2) ON COMMIT PRESERVE ROWS")
                                          .arg(table, columns));
        transaction.commit();
        insert.setSql(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        insert.execute();
        transaction.commit();
    }

    fb::Connection connection;
    fb::Transaction transaction{&connection};
    fb::Query insert{&transaction};
};
