#include "pos/engine/T_Retail.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// One receipt of n sale lines entered the way the till commits them: each line
// recomputes the receipt and is appended to the recovery journal.
static void BM_SaleLines(benchmark::State &state)
{
    const qint64 lines = state.range(0);
    QTemporaryDir dir;
    for (auto _ : state) {
        T_Retail engine;
        engine.VatTable[1] = {QChar(u'Α'), 24};
        engine.JournalPath = dir.filePath(QStringLiteral("tmprec.dat"));
        engine.OnCommand = [](const QString &, RetailRequest) { return 0; };
        engine.SetState(RetailState::Sales);
        for (qint64 i = 0; i < lines; ++i) {
            auto line = std::make_unique<TSaleLine>();
            line->rec.Committed = 1;
            line->rec.PriceId = qint32(i + 1);
            line->rec.Quantity = 1;
            line->rec.Price = 1.25;
            line->rec.VatCode = char(0xC1);
            engine.SaleLines.push_back(std::move(line));
            engine.RecalcReceiptTotals();
            engine.WriteJournal(1, qint32(i), -1);
        }
        benchmark::DoNotOptimize(engine.Status.Receipt.Total);
        engine.DeleteJournal();
    }
    state.counters["per_line"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaleLines)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
