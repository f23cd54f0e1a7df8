// The pending orders of the touch sales window over 200,000 receipts of the polled
// series (HESTOVA_BENCH_DOCUMENTS) of which 20 are open orders, against the bare select of the open rows of
// the series (prepared once) in the same run; target: at most 2x.
// - BM_OrdersPoll: one tick as the window runs it (TRetailOrderPoller, statements
//   prepared once): the count of the open orders, which finds the list unchanged;
// - BM_OrdersRebuild: a tick whose count differs: the count and the 20 open orders
//   with their series, customer, card, seller and courier.
// Argument 1 runs with the index on (DS_ID, RC_STATE) as every database has it since
// upgrade 1.960; 0 without it (for comparison: the series is then scanned). The
// "ratio" counter gives the figure, the label the plan of the rows.
#include "benchdatabase.h"
#include "benchsize.h"

#include <pos/window/TRetailOrders.h>

#include <core/db/fbquery.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

namespace {

const int kReceipts = BenchSize(BenchDocuments, 200000);
// Every kOpenEvery-th receipt is an open order: 20 of them.
const int kOpenEvery = std::max(1, kReceipts / 20);
const int kOpenOrders = kReceipts / kOpenEvery;

// The statement as it stands (the block's own variables are not parameters).
void Run(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction, sql);
    query.setParamCheck(false);
    query.execute();
}

struct OrdersDatabase : BenchDatabase
{
    explicit OrdersDatabase(bool stateIndex)
        : BenchDatabase(QStringLiteral("POSORDERS.FDB"))
    {
        if (!stateIndex) {
            Run(transaction, QStringLiteral("DROP INDEX RECEIPT_INDX_STATE"));
            transaction.commit();
        }
        Run(transaction, QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, "
                                        "REC_VERSION) VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'F', 0, 1)"));
        Run(transaction, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_PHONE1) "
                                        "VALUES (900, 2, 'Π900', 'Πελάτης παραγγελιών', '2101234567')"));
        // The receipts of the series, the open orders among them.
        Run(transaction, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, RC_VALUE, "
            "RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES (:I, 1, DATEADD(-MOD(:I, 300) DAY TO CURRENT_DATE), "
            "CURRENT_TIME, 46, 60, :I, 900, IIF(MOD(:I, %2) = 0, 1, 0), 12.5, 0, 'T', 1, 1); I = I + 1; END END")
                             .arg(kReceipts)
                             .arg(kOpenEvery));
        transaction.commit();
    }
};

void RunPoll(benchmark::State &state, qint32 listed)
{
    OrdersDatabase db(state.range(0) != 0);
    fb::Query bare(&db.transaction,
                   QStringLiteral("SELECT RC_ID, RC_POS, RC_NO, RC_DATE, RC_TIME, RC_VALUE FROM RECEIPT "
                                  "WHERE DS_ID = :DS_ID AND RC_STATE = 1"));
    bare.prepare();
    TRetailOrderPoller poller(db.transaction);
    fb::Query plan(&db.transaction, RetailOrdersSql());
    state.SetLabel(plan.plan().simplified().toStdString());
    RunRatio(
        state,
        [&poller, listed] {
            const TRetailOrderPoll poll = poller.Poll(60, listed);
            if (poll.Count != kOpenOrders
                || poll.Rows.size() != (listed == kOpenOrders ? 0u : static_cast<std::size_t>(kOpenOrders)))
                throw std::runtime_error("the poll did not count the open orders");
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
    ShowSize(state, "documents", kReceipts);
}

void BM_OrdersPoll(benchmark::State &state)
{
    RunPoll(state, kOpenOrders);
}

void BM_OrdersRebuild(benchmark::State &state)
{
    RunPoll(state, -1);
}

BENCHMARK(BM_OrdersPoll)->Arg(1)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdersRebuild)->Arg(1)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
