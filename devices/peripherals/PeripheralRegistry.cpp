/*
 * Gives every caller the same registry, built empty on the first call and kept until the program
 * ends.
 */
#include "PeripheralRegistry.h"

#include "SaleLineDisplay.h"
#include "T_CashDrawerDM.h"
#include "T_CashScaleDM.h"
#include "T_CashTerminalDM.h"
#include "T_CustomerDisplayDM.h"
#include "T_KeyboardDM.h"
#include "T_ModemDM.h"
#include "T_MonitorDM.h"
#include "T_ScanerDM.h"

#include <QWidget>

TPeripheralRegistry &PeripheralRegistry()
{
    static TPeripheralRegistry registry;
    return registry;
}
