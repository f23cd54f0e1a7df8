/*
 * Holds the fixed table of served models and builds a driver from one of its rows. The table has
 * static storage, so the rows handed out by EutronModels stay valid for the whole run.
 * MakeEutronDriver takes the class from the Fiscal flag alone and then copies the row's settings
 * into the new driver.
 */
#include "EutronModels.h"

#include "EutronDM.h"

#include <core/text/codepages.h>

namespace eutronmodels {
constexpr TEutronModel models[] = {
    {5, "TEutronCRDM", u"EUTRON On-Line", false, CodePageDisplayLd220, false, false},
    {110, "TEutronFiscalDM", u"EUTRON Fiscal", true, CodePageDisplayLd220, false, false},
    {1, "TProline1000DM", u"PROLINE 1000", false, CodePageDisplayLd220, false, false},
    {23, "TSerenaCDM", u"SERENA C On-Line", false, CodePageDisplayLd220, false, false},
    {30, "TDitron258OnLineDM", u"DITRON 258 series On-Line", false, CodePageDisplaySdl216, false, false},
    {107, "TProline1000FiscalDM", u"PROLINE 1000 Fiscal", true, CodePageDisplayLd220, true, false},
    {124, "TSerenaCFiscalDM", u"SERENA C Fiscal", true, CodePageWindowsCapitals, false, true},
};
} // namespace eutronmodels

std::span<const TEutronModel> EutronModels()
{
    return eutronmodels::models;
}

std::unique_ptr<TEutronCRDM> MakeEutronDriver(const TEutronModel &model)
{
    std::unique_ptr<TEutronCRDM> driver =
        model.Fiscal ? std::make_unique<TEutronFiscalDM>() : std::make_unique<TEutronCRDM>();
    driver->ModelName = QString::fromUtf16(model.ModelName);
    driver->CodePage = model.CodePage;
    driver->FiscalAfterOpen = model.FiscalAfterOpen;
    // Setting both flags makes 'F' commands expect an 'S' answer from the start and skips the
    // timed probe in WaitResponse.
    if (model.StatusAcknowledge) {
        driver->NewVariant = true;
        driver->VariantProbed = true;
    }
    return driver;
}
