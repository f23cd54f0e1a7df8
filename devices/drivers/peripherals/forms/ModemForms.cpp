/*
 * Hooks the modem windows into the program: kind 4 builds a TNetModPrm over the active window and
 * points it at the holder, which must outlive the dialog.
 */
#include "ModemForms.h"

#include "NetModPrm.h"

#include <devices/drivers/peripherals/modems/Icall.h>
#include <devices/holders/ParamForms.h>

#include <core/ui/Dlgs.h>

#include <QApplication>

void RegisterModemForms()
{
    TerminalParamForms().Register(4, [](T_TerminalDeviceDM &holder) {
        auto form = std::make_unique<TNetModPrm>(QApplication::activeWindow());
        form->Device = &holder;
        return std::unique_ptr<T_ModalForm>(std::move(form));
    });
    CapiErrorBox() = [](const QString &text, const QString &caption) {
        ShowMessageKind(text, caption, MessageIcon::Error);
    };
}
