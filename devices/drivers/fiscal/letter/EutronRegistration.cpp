/*
 * Offers each row of the model table to the factory, with a lambda that builds the driver on
 * demand.
 */
#include "EutronRegistration.h"

#include "EutronDM.h"
#include "EutronModels.h"

bool RegisterEutronDrivers(TFiscalDriverFactory &factory)
{
    bool all = true;
    for (const TEutronModel &model : EutronModels()) {
        // Register stands left of the && so that a refused code does not keep the later models
        // from being registered.
        all = factory.Register(model.Code, [&model]() -> std::unique_ptr<T_PointOfSalesDM> {
                  return MakeEutronDriver(model);
              }) && all;
    }
    return all;
}
