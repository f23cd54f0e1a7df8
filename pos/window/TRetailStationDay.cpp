#include "TRetailDBForm.h"
#include "TRetailLineData.h"

#include <pos/engine/T_Retail.h>
#include <pos/services/RetDRep.h>
#include <pos/services/RetailStationZ.h>
#include <pos/services/TRetailReceiptStore.h>

#include <devices/fiscal/TNonePosDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <exception>

qint32 TRetailDBForm::StationDayReport(const QString &text, bool zReport)
{
    // A station with a fiscal device has the device's own report.
    if (!dynamic_cast<TNonePosDM *>(Driver()))
        return 0;
    // Nor has it the device's numbered reports.
    if (!text.isEmpty())
        return -1;
    TStationZTotals totals;
    fb::Transaction own(&DataMod->IBase);
    try {
        own.start();
        if (zReport) {
            totals = ReadStationZStart(own, Store().SiteNumber, GetWorkingDate());
            StoreStationZReport(own, totals);
        } else {
            totals = ReadStationZTotals(own, Store().SiteNumber, GetWorkingDate());
        }
        own.commit();
    } catch (const std::exception &error) {
        if (own.isActive())
            own.rollback();
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return -1;
    }
    // The function's code typed before it was the function's, not a line's: the
    // cell that holds it closes, and the new line's row keeps no code.
    DropTypedCell();
    Lines().ClearTypedCode();
    const QString caption = zReport ? QStringLiteral("Z-Report") : QStringLiteral("X-Report");
    const TReportLines lines = StationZReportLines(totals, zReport, Engine().Settings().LineWidth);
    if (ShowStationReport) {
        ShowStationReport(caption, lines);
        return 1;
    }
    TRetailReportForm form(Transaction(), this);
    form.Caption = caption;
    form.Lines = lines;
    form.exec();
    return 1;
}
