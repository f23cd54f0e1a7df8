#include "datamodfixture.h"

#include <core/data/DataMod.h>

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
    m_dataMod = std::make_unique<ScopedDataMod>(db.path());
    ASSERT_TRUE(DataMod->GetConnected());
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}

void DataModTest::TearDown()
{
    m_dataMod.reset();
}
