/*
 * Carries the bridge's settings between a TZuvSettings and its APPINFO keys, and builds the full
 * names of the two exchange files. Load and Save mirror each other: a key must be spelled the same
 * and go through the same kind of call in both (the Data calls for the folders, Value or Int for
 * the rest), so a new setting needs a line in each.
 */
#include "ZuvSettings.h"

#include <core/data/AppInfo.h>

namespace {

// Load compares with exactly "T", so any other stored text, a small "t" included, reads as off.
QString Flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

TZuvSettings TZuvSettings::Load()
{
    TZuvSettings s;
    s.ItemPath = GetAppInfoData(QStringLiteral("ZUV_ITEM_PATH"), QString());
    s.SalesPath = GetAppInfoData(QStringLiteral("ZUV_SALES_PATH"), QString());
    s.Account = GetAppInfoValue(QStringLiteral("ZUV_ACCOUNT"), QString());
    s.DsId = GetAppInfoInt(QStringLiteral("ZUV_DSID"), -1);
    s.Pos1 = GetAppInfoValue(QStringLiteral("ZUV_POS1"), QString());
    s.RcPos1 = GetAppInfoInt(QStringLiteral("ZUV_RCPOS1"), 0);
    s.Pos2 = GetAppInfoValue(QStringLiteral("ZUV_POS2"), QString());
    s.RcPos2 = GetAppInfoInt(QStringLiteral("ZUV_RCPOS2"), 0);
    // The settings window reads the interval with 0 as its default; the main
    // window creates the key with 10 first.
    s.Polling = GetAppInfoInt(QStringLiteral("ZUV_POLLING"), 0);
    s.Items = GetAppInfoValue(QStringLiteral("ZUV_ITEM"), QStringLiteral("F")) == u"T";
    s.Sales = GetAppInfoValue(QStringLiteral("ZUV_SALES"), QStringLiteral("F")) == u"T";
    return s;
}

void TZuvSettings::Save() const
{
    SetAppInfoData(QStringLiteral("ZUV_ITEM_PATH"), ItemPath);
    SetAppInfoData(QStringLiteral("ZUV_SALES_PATH"), SalesPath);
    SetAppInfoValue(QStringLiteral("ZUV_ACCOUNT"), Account);
    SetAppInfoValue(QStringLiteral("ZUV_POS1"), Pos1);
    SetAppInfoValue(QStringLiteral("ZUV_POS2"), Pos2);
    SetAppInfoInt(QStringLiteral("ZUV_RCPOS1"), RcPos1);
    SetAppInfoInt(QStringLiteral("ZUV_RCPOS2"), RcPos2);
    SetAppInfoInt(QStringLiteral("ZUV_POLLING"), Polling);
    SetAppInfoInt(QStringLiteral("ZUV_DSID"), DsId);
    SetAppInfoValue(QStringLiteral("ZUV_ITEM"), Flag(Items));
    SetAppInfoValue(QStringLiteral("ZUV_SALES"), Flag(Sales));
}

// No delimiter is put in: "C:/zuv/" gives "C:/zuv/zuv_item.txt", but "C:/zuv" gives
// "C:/zuvzuv_item.txt".
QString ZuvItemFileName(const QString &itemPath)
{
    return itemPath + QStringLiteral("zuv_item.txt");
}

QString ZuvSalesFileName(const QString &salesPath)
{
    return salesPath + QStringLiteral("zuv_sales.txt");
}
