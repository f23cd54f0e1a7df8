// The Casio DT-X5's item file for 100,000 items (HESTOVA_BENCH_ITEMS): the lines, both index columns
// and the file written, against writing the same finished lines and two
// std::sort of their keys in the same run; target: at most 1.5x. The "ratio"
// counter gives the figure.
#include "benchsize.h"

#include <devices/drivers/peripherals/terminals/CasioItemsFile.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kItems = BenchSize(BenchItems, 100000);

// Times both sides in each iteration; "ratio" is the file's time over the bare side's.
template <typename File, typename Bare>
void RunFileRatio(benchmark::State &state, File file, Bare bare)
{
    qint64 fileNs = 0;
    qint64 bareNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(bare());
        const qint64 bareTime = timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(file());
        const qint64 fileTime = timer.nsecsElapsed();
        state.SetIterationTime(static_cast<double>(fileTime) / 1e9);
        bareNs += bareTime;
        fileNs += fileTime;
    }
    state.counters["bare_ms"] = benchmark::Counter(static_cast<double>(bareNs) / 1e6 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(bareNs > 0 ? static_cast<double>(fileNs) / static_cast<double>(bareNs) : 0.0);
}

std::vector<TCasioItem> MakeItems()
{
    std::vector<TCasioItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        TCasioItem item;
        // Codes and barcodes in an order of their own, so that both sorts have work.
        const int scrambled = static_cast<int>((static_cast<qint64>(i) * 7919) % kItems);
        item.Description = QStringLiteral("Είδος παντοπωλείου %1").arg(i);
        item.VatText = QStringLiteral("2");
        item.Code = QString::number(scrambled);
        item.Barcode = QStringLiteral("520%1").arg(kItems - scrambled, 10, 10, QLatin1Char('0'));
        item.Price = (i % 99999) / 100.0;
        item.LotSize = 1 + i % 12;
        item.Active = QStringLiteral("A");
        item.SupplierCode = QStringLiteral("30.%1").arg(i % 500);
        items.push_back(std::move(item));
    }
    return items;
}

void BM_CasioItemsFile(benchmark::State &state)
{
    const std::vector<TCasioItem> items = MakeItems();
    QTemporaryDir folder;
    const QString built = QDir(folder.path()).filePath(QStringLiteral("built.dat"));
    const QString plain = QDir(folder.path()).filePath(QStringLiteral("plain.dat"));

    // The finished lines, and their keys, for the bare side.
    TCasioItemLines built_lines;
    for (const TCasioItem &item : items)
        built_lines.Append(item);
    built_lines.AppendIndexColumns();
    std::vector<QByteArray> finished;
    for (qsizetype i = 0; i < built_lines.Count(); ++i)
        finished.push_back(built_lines.Line(i).toByteArray());
    std::vector<std::string> codes;
    std::vector<std::string> barcodes;
    for (const QByteArray &line : finished) {
        codes.push_back(line.mid(CasioCodeStart - 1, CasioCodeLength).trimmed().toStdString());
        barcodes.push_back(line.mid(CasioBarcodeStart - 1, CasioBarcodeLength).trimmed().toStdString());
    }

    const auto file = [&] {
        TCasioItemLines lines;
        lines.Reserve(static_cast<qsizetype>(items.size()));
        for (const TCasioItem &item : items)
            lines.Append(item);
        lines.AppendIndexColumns();
        return lines.Write(built) ? lines.Count() : 0;
    };
    const auto bare = [&] {
        std::vector<std::string> codeKeys = codes;
        std::vector<std::string> barcodeKeys = barcodes;
        std::sort(codeKeys.begin(), codeKeys.end());
        std::sort(barcodeKeys.begin(), barcodeKeys.end());
        QFile out(plain);
        if (!out.open(QIODevice::WriteOnly))
            return size_t{0};
        QByteArray block;
        for (const QByteArray &line : finished) {
            block += line;
            block += "\r\n";
            if (block.size() > 64000) {
                out.write(block);
                block.clear();
            }
        }
        out.write(block);
        return codeKeys.size() + barcodeKeys.size();
    };
    RunFileRatio(state, file, bare);
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_CasioItemsFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
