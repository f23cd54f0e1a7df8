/*
 * Supplies neutral defaults for a module without a database: it is never connected, its checks
 * pass and SQL is ignored. The constructor also fills and opens the yes/no list, which derived
 * modules get with it.
 */
#include "DataModule.h"

#include <core/data/lookupdataset.h>

T_DataModule::T_DataModule(QObject *parent) : QObject(parent)
{
    YesNoLDS = new TLookupDataSet({QStringLiteral("F=Όχι"), QStringLiteral("T=Ναι")}, this);
    YesNoLDS->Open();
}

T_DataModule::~T_DataModule() = default;

void T_DataModule::SetDatabaseName(const QString &path)
{
    DatabasePath = path;
}

bool T_DataModule::GetConnected() const
{
    return false;
}

void T_DataModule::SetConnected(bool) {}

QDateTime T_DataModule::ServerNow()
{
    // No server is asked, so this is the local computer's clock.
    return QDateTime::currentDateTime();
}

bool T_DataModule::DatabaseFileOk()
{
    return true;
}

bool T_DataModule::ServerOk()
{
    return true;
}

bool T_DataModule::PrepareMaintenance()
{
    return true;
}

void T_DataModule::RestartTransaction() {}

void T_DataModule::ExecSQL(const QString &, bool) {}
