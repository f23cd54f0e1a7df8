#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <testsupport/datamodfixture.h>

#include <QString>
#include <QVariant>

// DataMod on a copy of the template, with a statement runner and a reader of
// what is committed, for the OK Markets tests.
class OkDatabaseTest : public DataModTest
{
protected:
    // Runs a statement on the main transaction and commits it.
    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }

    // The first value of a select, after what other transactions committed.
    static QVariant value(const QString &sql)
    {
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
};
