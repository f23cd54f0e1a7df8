/*
 * Loads and saves the sales settings in the APPINFO store and reads the document series that can
 * be suggested. Settings are copied to and from a plain struct, while the series come from the
 * database through the main transaction. One switch shares an integer with other flags, so a
 * caller that saves should start from the struct it loaded.
 */
#include "SalesParams.h"

#include "ParamFlags.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

TSalesParams LoadSalesParams()
{
    TSalesParams params;
    // A missing key gives 0, not the -1 of the "-" choice, so "never set" and "none" stay
    // distinct.
    params.DocSeries = GetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), 0);
    params.Customer = GetAppInfoValue(QStringLiteral("SALES_CUSTOMER"), QString());
    params.NewLine = ReadFlag(QStringLiteral("SALES_NEWLINE"), QStringLiteral("F"));
    params.Quant2 = ReadFlag(QStringLiteral("SALES_QUANT2"), QStringLiteral("F"));
    params.AltPriceList = ReadFlag(QStringLiteral("TIMOKATALOGOS_POSOSTO"), QStringLiteral("F"));
    params.LineFlags = GetAppInfoInt(QStringLiteral("SALES_LINEFLAGS"), 0);
    params.QuantFromValue = (params.LineFlags & 1) != 0;
    return params;
}

void SaveSalesParams(const TSalesParams &params)
{
    SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), params.DocSeries);
    SetAppInfoValue(QStringLiteral("SALES_CUSTOMER"), params.Customer);
    SetAppInfoValue(QStringLiteral("SALES_NEWLINE"), FlagText(params.NewLine));
    SetAppInfoValue(QStringLiteral("SALES_QUANT2"), FlagText(params.Quant2));
    SetAppInfoValue(QStringLiteral("TIMOKATALOGOS_POSOSTO"), FlagText(params.AltPriceList));
    // Only bit 0 is replaced: loaded flags 6 with the switch on are saved as 7, and 7 with it off
    // as 6.
    SetAppInfoInt(QStringLiteral("SALES_LINEFLAGS"), (params.LineFlags & ~1) | (params.QuantFromValue ? 1 : 0));
}

QList<TDocSeriesChoice> DocSeriesChoices(int kindType)
{
    QList<TDocSeriesChoice> choices{{-1, QStringLiteral("-"), QStringLiteral("-")}};
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT S.DS_ID, S.DS_CODE, S.DS_DESC FROM DOCSERIES S "
                                   "JOIN DOCKIND K ON K.DK_ID = S.DK_ID WHERE K.DK_TYPE = :DK_TYPE ORDER BY S.DS_CODE"));
    query.setParam(QStringLiteral("DK_TYPE"), kindType);
    query.execute();
    // With no matching series the list still holds the "-" entry, so it is never empty.
    while (query.next())
        choices.append({int(query.asInt64(0)), query.asString(1), query.asString(2)});
    return choices;
}
