/*
 * Hands the factory two creators, under codes 108 and 116; the second is registered even when the
 * first is refused.
 */
#include "IbmPosRegistration.h"

#include "IbmPos4694DM.h"

bool RegisterIbmPosDrivers(TFiscalDriverFactory &factory)
{
    const bool pos = factory.Register(108, []() -> std::unique_ptr<T_PointOfSalesDM> {
        return std::make_unique<TIBMPos4694DM>();
    });
    const bool sureMark = factory.Register(116, []() -> std::unique_ptr<T_PointOfSalesDM> {
        return std::make_unique<TIBMSureMark4610DM>();
    });
    return pos && sureMark;
}
