/*
 * Asks ConfiguredValue for the cloud account, key and address, passing for each an environment
 * variable name, a settings key and a built-in default.
 */
#include "CloudDefaults.h"

#include <core/usersettings.h>

QString DefaultCloudUser()
{
    return ConfiguredValue("HESTOVA_CLOUD_USER", QStringLiteral("CloudUser"), QStringLiteral("IVHUOPMJ"));
}

QString DefaultCloudKey()
{
    return ConfiguredValue("HESTOVA_CLOUD_KEY", QStringLiteral("CloudKey"),
                           QStringLiteral("5B1E07C3D2A96F40E8B7C15D6A03"));
}

QString DefaultCloudUrl()
{
    return ConfiguredValue("HESTOVA_CLOUD_URL", QStringLiteral("CloudUrl"),
                           QStringLiteral("https://analytics.kestrano.gr/rest/100/"));
}
