// A 100-line receipt on the draft printer into a raw-print sink that spools
// each job to a file, against the same jobs handed to the sink directly.
// Target: the driver costs at most 1.5x the direct jobs ("ratio" of the
// receipt case: driver time / direct time, both measured in each iteration).
// The driver selects its printer before every job from the system's list,
// which it asks again only after a failed job or half a minute; the case
// without printers shows what the formatting alone costs. Measured (8-core
// VM, low load): 1.08.
// The receipt's lines: HESTOVA_BENCH_DOCUMENT_LINES.
#include <testsupport/devices/possettings.h>

#include "benchsize.h"

#include "devices/drivers/fiscal/other/TDraftPrinterDM.h"

#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(BenchDocumentLines, 100);

// Spools every job to a file, as a print spooler would, and keeps it (the
// direct case replays the jobs of one receipt).
class KeepingSink final : public RawPrintSink
{
public:
    explicit KeepingSink(QList<QByteArray> &jobs) : m_jobs(jobs) {}
    bool printRaw(const QString &, const QString &, const QByteArray &data, QString &) override
    {
        m_jobs.append(data);
        QFile spool(m_folder.filePath(QStringLiteral("job%1").arg(m_jobs.size() % 8)));
        return spool.open(QIODevice::WriteOnly) && spool.write(data) == data.size();
    }

private:
    QList<QByteArray> &m_jobs;
    QTemporaryDir m_folder;
};

void printReceipt(TDraftPrinterDM &driver)
{
    driver.OpenReceipt(QString(), QString(), QString());
    for (int i = 0; i < kLines; ++i) {
        TFiscCmdRec line;
        line.Description = QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ %1").arg(i);
        line.Quantity = 1;
        line.Price = 1.10;
        line.Value = 1.10;
        line.VatCode = QStringLiteral("B");
        driver.SendLine(FiscalLineKind::Sale, line);
    }
    driver.CloseReceiptCash();
}

void openDriver(TDraftPrinterDM &driver)
{
    EditSettings(driver)->Params2 = QStringLiteral("Bench;1;0");
    driver.OpenDevice();
    driver.SetVatRates({0, 6, 13, 24, 0, 0});
}

class NoPrinters final : public TDraftPrinterDM
{
protected:
    QStringList AvailablePrinters() const override { return {}; }
};

void BM_DraftPrinterReceiptNoLookup(benchmark::State &state)
{
    QList<QByteArray> jobs;
    SetRawPrintSink(std::make_unique<KeepingSink>(jobs));
    NoPrinters driver;
    openDriver(driver);
    for (auto _ : state) {
        jobs.clear();
        printReceipt(driver);
    }
    SetRawPrintSink(nullptr);
    ShowSize(state, "document_lines", kLines);
}
BENCHMARK(BM_DraftPrinterReceiptNoLookup)->Unit(benchmark::kMicrosecond);

void BM_DraftPrinterReceipt(benchmark::State &state)
{
    QList<QByteArray> jobs;
    SetRawPrintSink(std::make_unique<KeepingSink>(jobs));
    TDraftPrinterDM driver;
    openDriver(driver);
    qint64 driverNs = 0;
    qint64 directNs = 0;
    qsizetype receiptJobs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        jobs.clear();
        clock.start();
        printReceipt(driver);
        driverNs += clock.nsecsElapsed();
        const QList<QByteArray> receipt = jobs;
        receiptJobs = receipt.size();
        QString errorText;
        clock.start();
        for (const QByteArray &job : receipt)
            PrintRawData(QString(), job, errorText);
        directNs += clock.nsecsElapsed();
    }
    state.counters["jobs"] = double(receiptJobs);
    state.counters["ratio"] = directNs > 0 ? double(driverNs) / double(directNs) : 0.0;
    SetRawPrintSink(nullptr);
    ShowSize(state, "document_lines", kLines);
}
BENCHMARK(BM_DraftPrinterReceipt)->Unit(benchmark::kMicrosecond);

void BM_SameJobsDirect(benchmark::State &state)
{
    QList<QByteArray> jobs;
    SetRawPrintSink(std::make_unique<KeepingSink>(jobs));
    {
        TDraftPrinterDM driver;
        openDriver(driver);
        printReceipt(driver);
    }
    const QList<QByteArray> receipt = jobs;
    for (auto _ : state) {
        jobs.clear();
        QString errorText;
        for (const QByteArray &job : receipt)
            PrintRawData(QString(), job, errorText);
    }
    state.counters["jobs"] = double(receipt.size());
    SetRawPrintSink(nullptr);
    ShowSize(state, "document_lines", kLines);
}
BENCHMARK(BM_SameJobsDirect)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
