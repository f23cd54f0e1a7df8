#pragma once

#include <core/data/AppInfo.h>
#include <core/settings/AppSettings.h>

#include <QString>

// On-line posting of headers, payments and lines (ONLINE_UPDATE, ONLINE_UPDATE_ITEM)
// switched for the object's life, and off again when it goes: the settings cache
// outlives the test's database. Header-only, over core.
class TOnlinePosting final
{
public:
    explicit TOnlinePosting(bool on = true) { Switch(on); }
    ~TOnlinePosting() { Switch(false); }
    TOnlinePosting(const TOnlinePosting &) = delete;
    TOnlinePosting &operator=(const TOnlinePosting &) = delete;

    static void Switch(bool on)
    {
        const QString flag = on ? QStringLiteral("T") : QStringLiteral("F");
        SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), flag);
        SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), flag);
        LoadAppSettings();
    }
};
