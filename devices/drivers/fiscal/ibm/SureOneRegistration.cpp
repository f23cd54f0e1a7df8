/*
 * Hands the factory a maker that builds a fresh SureOne driver on each call.
 */
#include "SureOneRegistration.h"

#include "SureOneDM.h"

bool RegisterSureOneDriver(TFiscalDriverFactory &factory)
{
    return factory.Register(102, [] { return std::make_unique<TIBMSureOneDM>(); });
}
