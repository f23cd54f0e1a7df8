// A fiscal job of 10,000 SALE ITEM directives (HESTOVA_BENCH_DOCUMENT_LINES) run by the job interpreter on the
// test device, against the same driver calls made directly. Target: the job
// costs at most 1.5x the direct calls (the interpreter reads the job text in
// place; the executed part is not copied per directive).
#include "benchsize.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "devices/jobs/FiscalJobRunner.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const int kDirectives = BenchSize(BenchDocumentLines, 10000);

void prepare(T_PointOfSalesDM &driver)
{
    driver.SetVatRates({0.0, 24.0});
    EditDepartments(driver)->resize(2);
    EditDepartments(driver)[1].VatIndex = 1;
    EditDepartments(driver)[1].DefaultForVat = 1;
}

class BenchRunner final : public TFiscalJobRunner
{
public:
    explicit BenchRunner(T_PointOfSalesDM *driver) : m_driver(driver) {}

protected:
    TFiscalJobDevice JobDevice() override { return TFiscalJobDevice::Of(m_driver); }

private:
    T_PointOfSalesDM *m_driver;
};

void BM_JobOfSaleItems(benchmark::State &state)
{
    TTestPosDM driver;
    prepare(driver);
    BenchRunner runner(&driver);
    QString job;
    for (int i = 0; i < kDirectives; ++i)
        job += QStringLiteral("<%SALE ITEM,ΓΑΛΑ %1,,2,1.10,2.20,Α,1>\r\n").arg(i);
    for (auto _ : state) {
        runner.JobText = job;
        benchmark::DoNotOptimize(runner.RunJobText());
    }
    ShowSize(state, "document_lines", kDirectives);
}
BENCHMARK(BM_JobOfSaleItems)->Unit(benchmark::kMillisecond);

void BM_DirectSaleLines(benchmark::State &state)
{
    TTestPosDM driver;
    prepare(driver);
    QStringList descriptions;
    for (int i = 0; i < kDirectives; ++i)
        descriptions << QStringLiteral("ΓΑΛΑ %1").arg(i);
    for (auto _ : state) {
        bool done = true;
        for (int i = 0; i < kDirectives; ++i) {
            TFiscCmdRec line;
            line.Description = descriptions.at(i);
            line.Quantity = 2;
            line.Price = 1.10;
            line.Value = 2.20;
            line.VatCode = QStringLiteral("Α");
            line.Department = 1;
            driver.SetPrintModeFlags(driver.Settings().PrintModeFlags & ~1);
            driver.ShowSaleLineOnDisplays(line.Description, line.Value, line.Price, line.Quantity);
            done = driver.BuildAndSendLine(FiscalLineKind::Sale, line) && done;
        }
        benchmark::DoNotOptimize(done);
    }
    ShowSize(state, "document_lines", kDirectives);
}
BENCHMARK(BM_DirectSaleLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
