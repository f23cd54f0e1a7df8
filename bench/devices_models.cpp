// The model list of the fiscal device lists: BuildModelList probes all 256
// model codes through the driver factory with every landed driver registered
// (the no-device driver, the test device, the Micrelec family), against
// constructing and freeing the same drivers directly. Target: at most 1.2x (a
// driver whose constructor touches its device shows here).
#include "devices/drivers/fiscal/micrelec/MicrelecRegistration.h"
#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "devices/fiscal/TNonePosDM.h"
#include "devices/holders/DriverFactories.h"
#include "devices/holders/ParamForms.h"

#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void RegisterLandedDrivers()
{
    static const bool registered = [] {
        registerFiscalDrivers({{100, [] { return std::make_unique<TNonePosDM>(); }},
                               {254, [] { return std::make_unique<TTestPosDM>(); }}});
        return RegisterMicrelecDrivers(FiscalDriverFactory());
    }();
    (void)registered;
}

void BM_BuildModelList(benchmark::State &state)
{
    RegisterLandedDrivers();
    for (auto _ : state) {
        QString list;
        BuildModelList({0, 1, 2}, list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_BuildModelList)->Unit(benchmark::kMillisecond);

// The baseline: the registered drivers made and freed, their name, kind and
// dialog kind read, without the walk over the codes and the sorted list.
void BM_DriversMadeDirectly(benchmark::State &state)
{
    RegisterLandedDrivers();
    std::vector<qint32> codes;
    for (qint32 code = 0; code <= 255; ++code) {
        if (FiscalDriverFactory().Availability(code) == TDriverAvailability::Available)
            codes.push_back(code);
    }
    for (auto _ : state) {
        int kinds = 0;
        for (const qint32 code : codes) {
            const std::unique_ptr<T_PointOfSalesDM> driver = FiscalDriverFactory().Create(code);
            kinds += driver->Settings().Mode + driver->Status().ParamFormKind + int(driver->GetModelName().size());
        }
        benchmark::DoNotOptimize(kinds);
    }
}
BENCHMARK(BM_DriversMadeDirectly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
