#include "SerialRegistration.h"

#include "SamsungFiscalDM.h"

bool RegisterSerialFiscalDrivers(TFiscalDriverFactory &factory)
{
    bool all = true;
    for (const TSamsungModel &model : SamsungModels()) {
        const TSamsungModel *entry = &model;
        all = factory.Register(model.Code,
                               [entry]() -> std::unique_ptr<T_PointOfSalesDM> {
                                   return std::make_unique<TSamsungER420FiscalDM>(*entry);
                               })
            && all;
    }
    return all;
}
