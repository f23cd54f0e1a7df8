/*
 * Gives the factory a creator function per device code, so a driver is built only when its creator
 * is called.
 */
#include "LetterRegistration.h"

#include "LetterPrinterDM.h"
#include "SaremaEJournalDM.h"

namespace letterregistration {

template <typename Driver>
bool add(TFiscalDriverFactory &factory, qint32 code)
{
    return factory.Register(code, []() -> std::unique_ptr<T_PointOfSalesDM> { return std::make_unique<Driver>(); });
}

} // namespace letterregistration

bool RegisterLetterDrivers(TFiscalDriverFactory &factory)
{
    using letterregistration::add;
    bool all = add<TSaremaEJournalDM>(factory, 35);
    // The call stands left of && so that one refused code does not keep the later drivers from
    // being registered.
    all = add<TSaremaGrilloEJDM>(factory, 36) && all;
    all = add<TDitron258FiscalDM>(factory, 138) && all;
    all = add<TSaremaFiscalEJournalDM>(factory, 147) && all;
    return all;
}
