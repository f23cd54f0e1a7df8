// The pending orders of the touch sales window: one poll of the open orders
// (PollRetailOrders: the count row and the open rows with their customer, series,
// seller and courier) over 200,000 receipts of the polled series of which 20 are
// open orders, against the bare select of the open rows of the series prepared
// once; target: at most 2x. The "ratio" counter gives the figure, "plan" notes
// whether the poll reads the series through its state index.
#include "benchdatabase.h"

#include <pos/window/TRetailOrders.h>

#include <core/db/fbquery.h>

#include <benchmark/benchmark.h>

namespace {

void Run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, sql);
    query.execute();
}

struct OrdersDatabase : BenchDatabase
{
    OrdersDatabase()
        : BenchDatabase(QStringLiteral("POSORDERS.FDB"))
    {
        Run(transaction, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, "
                                        "REC_VERSION) VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'F', 0, 1)"));
        Run(transaction, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_PHONE1) "
                                        "VALUES (900, 2, 'Π900', 'Πελάτης παραγγελιών', '2101234567')"));
        // 200,000 receipts of the series, every 10,000th one still open.
        Run(transaction, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200000) DO BEGIN "
            "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, RC_VALUE, "
            "RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES (:I, 1, DATEADD(-MOD(:I, 300) DAY TO CURRENT_DATE), "
            "CURRENT_TIME, 46, 60, :I, 900, IIF(MOD(:I, 10000) = 0, 1, 0), 12.5, 0, 'T', 1, 1); I = I + 1; END END"));
        transaction.commit();
        Run(transaction, QStringLiteral("SET STATISTICS INDEX RECEIPT_INDX_SERIES"));
        transaction.commit();
    }
};

void BM_OrdersPoll(benchmark::State &state)
{
    OrdersDatabase db;
    fb::Query bare(&db.transaction,
                   QStringLiteral("SELECT RC_ID, RC_POS, RC_NO, RC_DATE, RC_TIME, RC_VALUE FROM RECEIPT "
                                  "WHERE DS_ID = :DS_ID AND RC_STATE = 1"));
    bare.prepare();
    fb::Query plan(&db.transaction, RetailOrdersPollSql());
    state.SetLabel(plan.plan().simplified().toStdString());
    RunRatio(
        state,
        [&db] {
            const TRetailOrderPoll poll = PollRetailOrders(db.transaction, 60);
            if (poll.Count != 20 || poll.Rows.size() != 20)
                throw std::runtime_error("the poll did not find the 20 open orders");
            return poll.Count;
        },
        [&bare] {
            bare.setParam(QStringLiteral("DS_ID"), 60);
            bare.execute();
            int rows = 0;
            while (bare.next())
                ++rows;
            return rows;
        });
}

BENCHMARK(BM_OrdersPoll)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
