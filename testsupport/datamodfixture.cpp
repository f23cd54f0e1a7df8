/*
 * Gives a test the global DataMod on a database of its own and takes it away afterwards. SetUp
 * builds the scoped object, stops the test if the connection failed and makes sure the main
 * transaction runs; TearDown frees it. A check on stored data goes through a second connection, so
 * changes still open in DataMod's transaction do not show there.
 */
#include "datamodfixture.h"

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

ScopedDataMod::ScopedDataMod(const QString &path)
{
    CreateDataMod();
    DataMod->SetDatabaseName(path);
    DataMod->SetConnected(true);
    if (!DataMod->GetConnected())
        ADD_FAILURE() << "DataMod cannot connect to " << path.toStdString();
}

ScopedDataMod::~ScopedDataMod()
{
    DestroyDataMod();
}

void DataModTest::SetUp()
{
    m_dataMod = std::make_unique<ScopedDataMod>(databasePath());
    ASSERT_TRUE(DataMod->GetConnected());
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}

void DataModTest::TearDown()
{
    m_dataMod.reset();
}

QVariant DataModTest::committed(const QString &sql) const
{
    // Over a server too: the copy as the test's DataMod reaches it, with its log-in.
    const QString path = databasePath();
    fb::Connection other;
    other.setDatabaseName(path);
    other.setParams(path == db.path() || !DataMod ? QStringList{QStringLiteral("user_name=SYSDBA")}
                                                  : DataMod->IBase.params());
    other.open();
    fb::Transaction read(&other);
    // With rec_version, a row that DataMod has changed but not committed is read in its last
    // committed version.
    read.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    return fb::SelectValue(read, sql);
}

void DropServerUsers(const QStringList &users)
{
    if (!DataMod)
        return;
    for (const QString &user : users) {
        try {
            // The name goes in unquoted, so it must be a plain SQL identifier.
            DataMod->ExecSQL(QStringLiteral("DROP USER ") + user, true);
        } catch (const std::exception &) {
            // Never made.
        }
    }
}
