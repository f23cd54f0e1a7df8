#pragma once

#include <QtGlobal>

#include <memory>
#include <span>

class TEutronCRDM;

// One model served by the Eutron base drivers: its device-type code, driver
// class, name, whether it is created as a fiscal printer, its code page and
// the two behaviours a model may change.
struct TEutronModel
{
    qint32 Code;
    const char *ClassName;
    const char16_t *ModelName;
    bool Fiscal;            // created as TEutronFiscalDM (driver mode 2)
    int CodePage;
    bool FiscalAfterOpen;   // the driver mode goes back to 2 after OpenDevice
    bool StatusAcknowledge; // item data and keys confirmed by "S" from creation
};

// The base drivers (codes 5 and 110) and their models.
std::span<const TEutronModel> EutronModels();

// A driver of the model.
std::unique_ptr<TEutronCRDM> MakeEutronDriver(const TEutronModel &model);
