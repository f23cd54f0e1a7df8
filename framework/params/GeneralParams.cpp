/*
 * Moves the general parameters between a TGeneralParams and their stores: APPINFO keys, the local
 * branch row and the settings cache. Loading takes some values from the keys and others from the
 * cache, while saving writes to the keys and the branch row and then reloads the cache. The order
 * of the writes around that reload therefore matters.
 */
#include "GeneralParams.h"

#include "ParamFlags.h"

#include <core/data/AppInfo.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>

namespace {

// Writes to the BRANCH row whose BR_LOCAL is "T". The text is trimmed first, so " 12 " is stored
// as "12" and a text of spaces counts as blank.
void storeBranchField(const QString &field, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        UpdateFieldValue(field, QStringLiteral("BRANCH"), QStringLiteral("BR_LOCAL"), trimmed, QStringLiteral("T"));
}

} // namespace

// addSecs wraps at midnight, so 24 hours gives 00:00 again.
QTime ZeroTimeOfHours(int hours)
{
    return QTime(0, 0).addSecs(hours * 3600);
}

int ZeroTimeHours(const QTime &time)
{
    if (!time.isValid())
        return 0;
    // The division is in floating point so that the fraction survives until the rounding: 07:40 is
    // 27600000 ms, or 7.67 hours, and becomes 8.
    return int(RoundDecimals(0, QTime(0, 0).msecsTo(time) / 3600000.0));
}

TGeneralParams LoadGeneralParams()
{
    const TAppSettings &cache = AppSettings();
    TGeneralParams params;
    // The cached decimals serve as defaults for keys not stored yet, so a first load keeps the
    // precision already in use.
    params.VDecs = GetAppInfoInt(QStringLiteral("CURRENCY_DECIMALS"), cache.MoneyDecimals);
    params.PDecs = GetAppInfoInt(QStringLiteral("PRICE_DECIMALS"), cache.PriceDecimals);
    params.CDecs = GetAppInfoInt(QStringLiteral("COST_DECIMALS"), cache.CostDecimals);
    params.QDecs = GetAppInfoInt(QStringLiteral("QUANT_DECIMALS"), cache.QuantDecimals);
    params.DDecs = GetAppInfoInt(QStringLiteral("DISC_DECIMALS"), cache.DiscDecimals);
    // The name, the shop number and the three flags further down come from the cache, so they are
    // as fresh as its last reload.
    params.CompanyName = cache.CompanyName;
    params.ShopNo = cache.ShopNo;
    params.ZeroTime = ZeroTimeOfHours(GetAppInfoInt(QStringLiteral("ZERO_TIME"), 0));
    const QDateTime lockDate = GetAppInfoDate(QStringLiteral("LOCK_DATE"), QDateTime());
    params.LockDate = lockDate.isValid() ? lockDate.date() : QDate();
    params.CalcVat = GetAppInfoInt(QStringLiteral("DOCUMENT_CALCTOTALS"), 1);
    params.Backup = ReadFlag(QStringLiteral("BCK_SHOWDIALOG"), QStringLiteral("T"));
    params.CloudEnabled = ReadFlag(QStringLiteral("CLOUD_ENABLED"), QStringLiteral("F"));
    params.CloudUser = GetAppInfoValue(QStringLiteral("CLOUD_USER"), DefaultCloudUser());
    params.CloudKey = GetAppInfoValue(QStringLiteral("CLOUD_KEY"), DefaultCloudKey());
    params.CloudUrl = GetAppInfoValue(QStringLiteral("CLOUD_URL"), DefaultCloudUrl());
    params.CloudCardEnabled = ReadFlag(QStringLiteral("CLOUD_CARD_ENABLED"), QStringLiteral("F"));
    params.OnlineUpdate = cache.OnlineUpdate;
    params.OnlineUpdateItem = cache.OnlineUpdateItem;
    params.ThousandSep = cache.GroupThousands;
    const QString pcs = GetAppInfoData(QStringLiteral("CLOUD_PC"), QString());
    // Splitting an empty text would give a list with one empty name instead of an empty list.
    if (!pcs.isEmpty())
        params.CloudPcs = pcs.split(u',');
    return params;
}

void SaveGeneralParams(const TGeneralParams &params)
{
    SetAppInfoInt(QStringLiteral("CURRENCY_DECIMALS"), params.VDecs);
    SetAppInfoInt(QStringLiteral("PRICE_DECIMALS"), params.PDecs);
    SetAppInfoInt(QStringLiteral("COST_DECIMALS"), params.CDecs);
    SetAppInfoInt(QStringLiteral("QUANT_DECIMALS"), params.QDecs);
    SetAppInfoInt(QStringLiteral("DISC_DECIMALS"), params.DDecs);
    storeBranchField(QStringLiteral("BR_DESC"), params.CompanyName);
    storeBranchField(QStringLiteral("BR_CODE"), params.ShopNo);
    SetAppInfoInt(QStringLiteral("ZERO_TIME"), ZeroTimeHours(params.ZeroTime));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), FlagText(params.OnlineUpdate));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), FlagText(params.OnlineUpdateItem));
    SetAppInfoValue(QStringLiteral("THOUSAND_SEP"), FlagText(params.ThousandSep));
    SetAppInfoValue(QStringLiteral("BCK_SHOWDIALOG"), FlagText(params.Backup));
    SetAppInfoValue(QStringLiteral("CLOUD_ENABLED"), FlagText(params.CloudEnabled));
    SetAppInfoValue(QStringLiteral("CLOUD_CARD_ENABLED"), FlagText(params.CloudCardEnabled));
    SetAppInfoValue(QStringLiteral("CLOUD_USER"), params.CloudUser);
    SetAppInfoValue(QStringLiteral("CLOUD_KEY"), params.CloudKey);
    SetAppInfoValue(QStringLiteral("CLOUD_URL"), params.CloudUrl);
    SetAppInfoInt(QStringLiteral("DOCUMENT_CALCTOTALS"), params.CalcVat);
    // Must follow the writes of the branch row and the flags, because LoadGeneralParams reads
    // those back from the cache and would otherwise return the old values.
    LoadAppSettings();
    // The date is stored as the start of its day, and an invalid date-time stands for no lock;
    // LoadGeneralParams reads both forms back.
    SetAppInfoDate(QStringLiteral("LOCK_DATE"),
                   params.LockDate.isValid() ? params.LockDate.startOfDay() : QDateTime());
    // The comma is the separator, so a name that holds one comes back as two names.
    SetAppInfoData(QStringLiteral("CLOUD_PC"), params.CloudPcs.join(u','));
}
