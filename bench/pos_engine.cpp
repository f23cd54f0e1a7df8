#include "benchsize.h"

#include "pos/engine/T_Retail.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The engine's time per scanned and committed line: each line is typed as a code
// and ENTER, looked up by a fake window, checked, sent as request 41 (answered at
// once), committed and appended to the recovery journal. The journal lives on a
// memory file system, so its fsync costs nothing there; the same receipts with
// the journal on the disk report the fsync apart. The large receipt has 1,000 lines
// (HESTOVA_BENCH_DOCUMENT_LINES); the benchmark's argument is the receipt's lines.

namespace {

const int kLargeReceipt = BenchSize(BenchDocumentLines, 1000);

QString MemoryFolder()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

struct Catalogue
{
    explicit Catalogue(qint64 lines)
    {
        for (qint64 i = 0; i < lines; ++i) {
            TItemRec item;
            item.PriceId = qint32(i + 1);
            item.ItemId = qint32(i + 1);
            item.Barcode = QString::number(100000 + i);
            item.Description = QStringLiteral("ΕΙΔΟΣ ") + item.Barcode;
            item.Price = 1.25;
            item.VatCode = QChar(u'Α');
            item.Department = 1;
            items.insert(item.Barcode, item);
            macros.append(item.Barcode + QStringLiteral("[ENTER]"));
        }
    }
    QHash<QString, TItemRec> items;
    QStringList macros;
};

// Every item in two gift groups: every second item of group 1 takes 0.10 off
// (rule 1), every third of group 2 takes 5 % off (rule 2).
void SetUpGifts(T_Retail &engine, const Catalogue &catalogue)
{
    QStringList codes = catalogue.items.keys();
    codes.sort();
    for (const QString &code : codes) {
        for (qint32 group = 1; group <= 2; ++group) {
            TGiftItemRec item{};
            item.GroupId = group;
            item.Code.setText(code);
            item.FeatureId = -1;
            engine.Loyalty.SetupPromotions().GiftItems.AddItem(item);
        }
    }
    const TGiftDetailRec details[] = {{1, 1, 2.0}, {2, 2, 3.0}};
    for (const TGiftDetailRec &detail : details)
        engine.Loyalty.SetupPromotions().GiftDetails.Add(&detail);
    TGiftRuleRec amount;
    amount.Id = 1;
    amount.Type = 1;
    amount.Value1 = 0.10;
    TGiftRuleRec percent;
    percent.Id = 2;
    percent.Type = 2;
    percent.Value1 = 5.0;
    engine.Loyalty.SetupPromotions().GiftRules = {amount, percent};
    engine.SetupSettings().DeviceOptions = 4 | 8; // a gift discount reaches back past the other rule's line
}

// The window of the benchmark: every request succeeds (no receipt open on the
// device), keys go nowhere, items come from the catalogue.
struct CatalogueHost final : TRetailHost
{
    explicit CatalogueHost(const Catalogue &catalogue)
        : catalogue(catalogue)
    {
    }
    bool Answers(RetailHostCall call) const override
    {
        return call == RetailHostCall::Command || call == RetailHostCall::SendKeys;
    }
    qint32 Command(const QString &, RetailRequest code, const TRetailRequestLine *) override
    {
        return code == RetailRequest::DeviceReceiptOpen ? 0 : 1;
    }
    bool SendKeys(const QString &) override { return true; }
    qint32 FindItem(const QString &code, qint32, TItemRec &item) override
    {
        const auto it = catalogue.items.constFind(code);
        if (it == catalogue.items.cend())
            return -1;
        item = *it;
        return 1;
    }
    const Catalogue &catalogue;
};

// One receipt of as many lines as the catalogue has items; the engine time in nanoseconds.
qint64 RunReceipt(const Catalogue &catalogue, const QString &folder, bool gifts = false)
{
    T_Retail engine;
    if (gifts)
        SetUpGifts(engine, catalogue);
    engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
    engine.Journal.SetPath(QDir(folder).filePath(QStringLiteral("hestova-bench-tmprec.dat")));
    CatalogueHost host(catalogue);
    engine.SetHost(&host);
    engine.SetState(RetailState::Closed);
    engine.SetState(RetailState::Free);
    QElapsedTimer timer;
    timer.start();
    for (const QString &macro : catalogue.macros)
        engine.PlayMacro(macro);
    const qint64 elapsed = timer.nsecsElapsed();
    benchmark::DoNotOptimize(engine.Receipt.Header().Total);
    engine.Journal.DeleteJournal();
    return elapsed;
}

void BM_ScannedLines(benchmark::State &state)
{
    const Catalogue catalogue(state.range(0));
    const QString folder = MemoryFolder();
    for (auto _ : state) {
        const qint64 ns = RunReceipt(catalogue, folder);
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["per_line"] = benchmark::Counter(double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScannedLines)->Arg(10)->Arg(100)->Arg(kLargeReceipt)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScannedLinesDiskJournal(benchmark::State &state)
{
    const Catalogue catalogue(state.range(0));
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/pos-bench-XXXXXX"));
    for (auto _ : state) {
        const qint64 ns = RunReceipt(catalogue, dir.path());
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["per_line"] = benchmark::Counter(double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScannedLinesDiskJournal)->Arg(10)->Arg(kLargeReceipt)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same receipts with the mix-and-match gifts evaluated after each sale.
void BM_ScannedLinesWithGifts(benchmark::State &state)
{
    const Catalogue catalogue(state.range(0));
    const QString folder = MemoryFolder();
    for (auto _ : state) {
        const qint64 ns = RunReceipt(catalogue, folder, true);
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["per_line"] = benchmark::Counter(double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScannedLinesWithGifts)
    ->Arg(10)
    ->Arg(100)
    ->Arg(kLargeReceipt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The ratio of the time per line of the large receipt to that of 10-line
// receipts, measured in turns so that both see the same load of the machine;
// the median of the turns, with the times per line of the median turn.
struct Ratio
{
    double small = 0.0;
    double large = 0.0;
    double ratio() const { return large / small; }
};

Ratio MeasureRatio(int turns, bool gifts)
{
    const Catalogue smallReceipt(10);
    const Catalogue largeReceipt(kLargeReceipt);
    const QString folder = MemoryFolder();
    std::vector<Ratio> ratios;
    for (int turn = 0; turn < turns; ++turn) {
        qint64 small = 0;
        for (int i = 0; i < 100; ++i)
            small += RunReceipt(smallReceipt, folder, gifts);
        const qint64 large = RunReceipt(largeReceipt, folder, gifts);
        ratios.push_back({double(small) / 1000.0, double(large) / double(kLargeReceipt)});
    }
    std::sort(ratios.begin(), ratios.end(), [](const Ratio &a, const Ratio &b) { return a.ratio() < b.ratio(); });
    return ratios[ratios.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The target: a line of a 1,000-line receipt costs at most 1.5 times a line of a 10-line one.
    const Ratio measured = MeasureRatio(15, false);
    std::printf("per line: 10 lines %.1f us, %d lines %.1f us, ratio %.2f (target <= 1.5)\n",
        measured.small / 1000.0, kLargeReceipt, measured.large / 1000.0, measured.ratio());
    const Ratio withGifts = MeasureRatio(15, true);
    std::printf("per line with gifts: 10 lines %.1f us, %d lines %.1f us, ratio %.2f (target <= 1.5)\n",
        withGifts.small / 1000.0, kLargeReceipt, withGifts.large / 1000.0, withGifts.ratio());
    return 0;
}
