#pragma once

#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A private copy of the template database (HESTOVA_TEMPLATE_DB of the benchmark)
// in a temporary folder, connected, with a read-committed transaction.
struct BenchDatabase
{
    QTemporaryDir dir;
    fb::Connection connection;
    fb::Transaction transaction;

    explicit BenchDatabase(const QString &fileName)
    {
        const QString path = dir.filePath(fileName);
        QFile::copy(QStringLiteral(HESTOVA_TEMPLATE_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        connection.setDatabaseName(path);
        connection.setParams({QStringLiteral("user_name=SYSDBA")});
        connection.open();
        transaction.setConnection(&connection);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }
};
