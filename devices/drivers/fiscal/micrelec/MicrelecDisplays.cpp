/*
 * Passes text for the customer display on to the display of the register itself. A line write runs
 * the base class first and then Driver, if there is one; the base has to scroll first, since it
 * may settle ScrollText.
 */
#include "MicrelecDisplays.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

TMicrelecRegisterDisplayDM::TMicrelecRegisterDisplayDM(qint32 width, QObject *parent) : T_CustomerDisplayDM(parent)
{
    Width = width;
    SelfScrolling = true;
}

bool TMicrelecRegisterDisplayDM::WriteLine(int line, QString &text, int mode)
{
    const bool written = T_CustomerDisplayDM::WriteLine(line, text, mode);
    if (mode > 0 || !Driver)
        return written;
    return Driver->DisplayText(line, text);
}

void TMicrelecRegisterDisplayDM::StartScroll()
{
    T_CustomerDisplayDM::StartScroll();
    if (Driver)
        Driver->SetDisplayScrollMessage(ScrollText, LineText(2));
}

TMicrelecJournalDisplayDM::TMicrelecJournalDisplayDM(QObject *parent) : TMicrelecRegisterDisplayDM(16, parent)
{
    SelfScrolling = false;
}

void TMicrelecJournalDisplayDM::StartScroll()
{
    // Calls the grandparent directly, so SetDisplayScrollMessage stays unsent.
    T_CustomerDisplayDM::StartScroll();
}
