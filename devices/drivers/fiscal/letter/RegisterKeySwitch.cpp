/*
 * Maps a key-switch position to actions on the driver and keeps no state. The result of the date
 * read is ignored, so the till state is shown even when it fails.
 */
#include "RegisterKeySwitch.h"

#include "devices/serial/T_AsynchPointOfSalesDM.h"

void RegisterKeySwitchTurned(T_AsynchPointOfSalesDM &driver, int position)
{
    switch (position) {
    case 1:
        driver.ComPort->FlushInput();
        driver.ShowTillState();
        break;
    case 2:
        driver.ShowOnCustomerDisplays(QStringLiteral("ΕΚΤΥΠΩΣΕΙΣ"), QString(), 0);
        break;
    case 3:
        driver.ReadDateAndNumbers();
        driver.ShowTillState();
        break;
    case 4:
        driver.ShowOnCustomerDisplays(QStringLiteral("ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΣ"), QString(), 0);
        break;
    default:
        break;
    }
}
