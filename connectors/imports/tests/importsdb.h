#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>

// A private database through DataMod, with a statement runner and a reader of
// what is committed so far.
class ImportsDbTest : public DataModTest
{
protected:
    // Runs a statement on DataMod's transaction and commits it (retaining).
    void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        DataMod->IBTransaction.commitRetaining();
    }
    // The first value of a select, after a commit that shows the others' work.
    QVariant value(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
};
