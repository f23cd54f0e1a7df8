/*
 * Registers a creator for each model table entry, continuing past a refused code so the rest still
 * register.
 */
#include "MicrelecRegistration.h"

#include "MicrelecModels.h"

bool RegisterMicrelecDrivers(TFiscalDriverFactory &factory)
{
    bool all = true;
    for (const TMicrelecModel &model : MicrelecModels()) {
        const auto make = model.Make;
        all = factory.Register(model.Code, [make]() -> std::unique_ptr<T_PointOfSalesDM> { return make(); }) && all;
    }
    return all;
}
