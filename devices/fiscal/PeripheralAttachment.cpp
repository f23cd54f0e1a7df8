/*
 * Passes each peripheral its part of the driver's settings, either a fixed byte range of Params or
 * a settings text of its own; the on-screen display gets an empty one.
 */
#include "PeripheralAttachment.h"

#include "T_PointOfSalesDM.h"

#include <core/text/codepages.h>

void AttachConfiguredPeripherals(T_PointOfSalesDM &driver)
{
    const QByteArray &params = driver.Settings().Params;
    driver.AttachDisplay(1, true, QByteArray());
    driver.AttachDisplay(4, true, ConvertCodePage(driver.Settings().DisplayParams, CodePageWindowsGreek));
    // Takes bytes 20 to 26. QByteArray::mid stops at the end of the data, so Params of 20 bytes or
    // fewer give an empty slice.
    driver.AttachDisplay(2, true, params.mid(20, 7));
    driver.AttachDisplay(3, true, params.mid(30, 7));
    driver.AttachScale(true, params.mid(40, 6));
    driver.AttachKeyboard(true, params.mid(50, 6));
    driver.AttachScanner(true, params.mid(60, 8));
    driver.AttachDrawer(true, params.mid(70, 7));
    driver.AttachModem(true, params.mid(90, 6));
    driver.AttachMonitor(true, params.mid(100, 6));
    driver.AttachEftTerminal1(true, driver.Settings().EftParams);
    driver.AttachEftTerminal2(true, driver.Settings().Eft2Params);
    driver.ShowAdvertiser(true, driver.Settings().AdvDisplayParams);
    driver.AttachCashMachine(true, driver.Settings().CashTerminalParams);
}
