/*
 * Gives the driver factory one maker for each row of the model table and one each for codes 153
 * and 162.
 */
#include "SaremaRegistration.h"

#include "SaremaModels.h"
#include "TSaremaXSDM.h"

bool RegisterSaremaDrivers(TFiscalDriverFactory &factory)
{
    bool all = true;
    for (const TSaremaModel &model : SaremaModels()) {
        // Register stands before "&& all", so a refused code does not keep the later ones from
        // being registered.
        all = factory.Register(model.Code, [&model]() -> std::unique_ptr<T_PointOfSalesDM> {
            return MakeSaremaDriver(model);
        }) && all;
    }
    all = factory.Register(153, [] {
        return std::unique_ptr<T_PointOfSalesDM>(std::make_unique<TSaremaXSDM>());
    }) && all;
    all = factory.Register(162, [] {
        return std::unique_ptr<T_PointOfSalesDM>(std::make_unique<TSaremaFirstFiscalDM>());
    }) && all;
    return all;
}
