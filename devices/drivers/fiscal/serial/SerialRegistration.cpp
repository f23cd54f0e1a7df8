/*
 * Fills the driver factory with one creator per device-type code: the SAM4S models from their
 * table, the other drivers one by one. Creators run later, when the factory is asked for a driver.
 */
#include "SerialRegistration.h"

#include "DataProcessDSA4000DM.h"
#include "EpsonFP81DM.h"
#include "FasyFPUDM.h"
#include "IPalmFiscalDM.h"
#include "SamsungFiscalDM.h"
#include "SharpER455DM.h"

bool RegisterSerialFiscalDrivers(TFiscalDriverFactory &factory)
{
    bool all = true;
    for (const TSamsungModel &model : SamsungModels()) {
        const TSamsungModel *entry = &model;
        // The call stands left of "&& all", so a refused code does not stop the later
        // registrations. The creator keeps a pointer into the model table, which must outlive the
        // factory.
        all = factory.Register(model.Code,
                               [entry]() -> std::unique_ptr<T_PointOfSalesDM> {
                                   return std::make_unique<TSamsungER420FiscalDM>(*entry);
                               })
            && all;
    }
    all = factory.Register(6, [] { return std::make_unique<TDataProcessDSA4000DM>(); }) && all;
    all = factory.Register(13, [] { return std::make_unique<TSharpER455BatchDM>(); }) && all;
    all = factory.Register(134, [] { return std::make_unique<TFasyFPUDM>(); }) && all;
    all = factory.Register(143, [] { return std::make_unique<TEpsonFiscalFP81FDM>(); }) && all;
    all = factory.Register(158, [] { return std::make_unique<TiPalmFiscalDM>(); }) && all;
    return all;
}
