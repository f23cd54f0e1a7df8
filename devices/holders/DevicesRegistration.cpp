#include "DevicesRegistration.h"

#include "DevicePrm.h"
#include "ParamForms.h"
#include "RetailClientDM.h"
#include "T_TerminalsDM.h"
#include "SingleSelector.h"
#include "TerminalDeviceListForm.h"

#include <devices/fiscal/PeripheralAttachment.h>
#include <devices/fiscal/T_PointOfSalesDM.h>

#include <framework/recordforms/ProjClss.h>

void RegisterDevicesForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("T_TerminalDeviceListForm"), [] { return new T_TerminalDeviceListForm; });
    registry.Register(QStringLiteral("TSingleSelector"), [] { return new TSingleSelector; });
    registry.Register(QStringLiteral("T_DevicePrm"), [] { return new T_DevicePrm; });
}

void InstallDevicesHooks()
{
    // A fiscal driver's connect attaches the peripherals its settings name.
    T_PointOfSalesDM::SetPeripheralAttacher(AttachConfiguredPeripherals);
    // The station's own device of the sales window.
    DeviceHolderFactory().Register(HolderKind::RetailClient, [] { return std::make_unique<TRetailClientDM>(); });
    // The general dialog of the terminals that declare no dialog of their own.
    TerminalParamForms().Register(0, [](T_TerminalDeviceDM &holder) {
        auto form = std::make_unique<T_DevicePrm>();
        form->Device = &holder;
        return std::unique_ptr<T_ModalForm>(std::move(form));
    });
}
