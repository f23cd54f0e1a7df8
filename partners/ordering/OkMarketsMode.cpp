/*
 * Reads and writes one application setting; any stored text other than exactly "T" counts as off.
 */
#include "OkMarketsMode.h"

#include <core/data/AppInfo.h>

namespace {
const QString ModeKey = QStringLiteral("OK_MARKETS_MODE");
}

bool OkMarketsMode()
{
    return GetAppInfoValue(ModeKey, QStringLiteral("F")) == QLatin1String("T");
}

void SetOkMarketsMode(bool on)
{
    SetAppInfoValue(ModeKey, on ? QStringLiteral("T") : QStringLiteral("F"));
}
