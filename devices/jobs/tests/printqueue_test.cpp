/*
 * Queues two fiscal print jobs through DataMod's transaction under a pinned clock, commits, and
 * reads the first row back in a newly started transaction to check its stored columns.
 */
#include <devices/jobs/FiscalPrintQueue.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PrintQueueTest : public DataModTest
{
};

TEST_F(PrintQueueTest, AJobRowNamesItsPrinterComputerTimeTextAndOrigin)
{
    const QDateTime at(QDate(2024, 3, 14), QTime(9, 30, 5));
    // Pinning the clock lets the stored FJ_DATE be compared for equality with one known moment.
    const TScopedHook clock(FiscalJobClock(), [at] { return at; });
    fb::Transaction &transaction = DataMod->IBTransaction;
    const QString text = u"<%OPEN RECEIPT><%SALE ITEM,ΓΑΛΑ,,2,1.10,2.20,Α,1>"_s;
    const qint32 first = QueueFiscalPrintJob(transaction, 7, text, 42, FiscalJobSalesDocument);
    const qint32 second = QueueFiscalPrintJob(transaction, 7, u"<%XREPORT>"_s, 43, FiscalJobRentalReceipt);
    transaction.commit();
    EXPECT_GT(second, first);

    // The commit ended the transaction that queued the jobs, so the read needs one of its own.
    transaction.start();
    fb::Query read(&transaction,
        u"SELECT FPR_ID, FJ_PCNAME, FJ_DATE, FJ_DATA, FJ_RECID, FJ_OPER "
        "FROM FISCALPRINTJOB WHERE FJ_ID = :FJ_ID"_s);
    read.setParam(u"FJ_ID"_s, first);
    read.execute();
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.asInt64(0), 7);
    EXPECT_EQ(read.asString(1), GetPCName());
    EXPECT_EQ(read.asDateTime(2), at);
    EXPECT_EQ(read.asString(3), text);
    EXPECT_EQ(read.asInt64(4), 42);
    // The literal 6 pins the number stored for FiscalJobSalesDocument, so renumbering that
    // constant fails here.
    EXPECT_EQ(read.asInt64(5), 6);
}

} // namespace
