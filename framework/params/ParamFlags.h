#pragma once

#include <core/data/AppInfo.h>

#include <QString>

// One-letter booleans of APPINFO: "T" and "F".
inline QString FlagText(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// True when the stored text (created with defaultValue when missing) is exactly "T".
inline bool ReadFlag(const QString &key, const QString &defaultValue)
{
    return GetAppInfoValue(key, defaultValue) == u"T";
}
