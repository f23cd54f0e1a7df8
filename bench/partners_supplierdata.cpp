// Re-importing a supplier's price list into a list that already holds its lines:
// the import finds each line by barcode through a hash of the lines, against a
// plain hash-map pass over the same lines (the floor any lookup costs). The list
// has 20,000 lines (HESTOVA_BENCH_ITEMS).
#include "benchsize.h"

#include <partners/supplierdata/PriceListImport.h>
#include <partners/supplierdata/SupplierLines.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QHash>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const int Lines = BenchSize(BenchItems, 20000);

QString Barcode(int i)
{
    return QStringLiteral("52%1").arg(i, 11, 10, QLatin1Char('0'));
}

QStringList FileLines()
{
    QStringList lines;
    lines.reserve(Lines);
    for (int i = 0; i < Lines; ++i)
        lines << Barcode(i) + QStringLiteral(";1,20;2.50;0;%1").arg(i % 7 == 0 ? 1 : 0);
    return lines;
}

void FillList(TdxMemData &set)
{
    set.AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
    for (const char *name : {"PLD_BUYPRICE", "PLD_SALEPRICE", "PLD_DISCP", "PLD_DISCV"})
        set.AddField(QLatin1String(name), ftFloat);
    set.AddField(QStringLiteral("PLD_UPDDATE"), ftDate);
    set.Open();
    for (int i = 0; i < Lines; ++i) {
        set.Append();
        set.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(Barcode(i));
        set.FieldByName(QStringLiteral("PLD_BUYPRICE")).SetAsFloat(1.2);
        set.FieldByName(QStringLiteral("PLD_SALEPRICE")).SetAsFloat(2.5);
        set.FieldByName(QStringLiteral("PLD_DISCP")).SetAsFloat(0);
        set.FieldByName(QStringLiteral("PLD_DISCV")).SetAsFloat(0);
        set.Post();
    }
}

void BM_PriceListReimport(benchmark::State &state)
{
    const QStringList file = FileLines();
    for (auto _ : state) {
        state.PauseTiming();
        TdxMemData set;
        FillList(set);
        state.ResumeTiming();
        TPriceListImport import;
        import.Import(set, file, QLatin1Char(';'));
        benchmark::DoNotOptimize(set.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    ShowSize(state, "items", Lines);
}
BENCHMARK(BM_PriceListReimport)->Unit(benchmark::kMillisecond);

// The same lines read and matched in a plain hash map of barcode to amounts.
void BM_PlainHashPass(benchmark::State &state)
{
    const QStringList file = FileLines();
    for (auto _ : state) {
        state.PauseTiming();
        QHash<QString, TPriceListLine> list;
        list.reserve(Lines);
        for (int i = 0; i < Lines; ++i)
            list.insert(Barcode(i), TPriceListLine{Barcode(i), 1.2, 2.5, 0, 0});
        state.ResumeTiming();
        int changed = 0;
        for (const QString &text : file) {
            const auto line = ReadPriceListLine(text, QLatin1Char(';'));
            auto found = list.find(line->Barcode);
            if (found != list.end() && found->DiscV != line->DiscV) {
                *found = *line;
                ++changed;
            }
        }
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    ShowSize(state, "items", Lines);
}
BENCHMARK(BM_PlainHashPass)->Unit(benchmark::kMillisecond);

} // namespace
