/*
 * Opens the per-user INI settings and resolves overridable values through them.
 */
#include "usersettings.h"

#include <QSettings>

std::unique_ptr<QSettings> UserSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("ORVANTA/Kestrano"), QStringLiteral("Hestova"));
}

QString ConfiguredValue(const char *envName, const QString &settingsKey, const QString &defaultValue)
{
    // A variable that is set but empty still wins: it gives an empty string and the file is not
    // consulted.
    if (qEnvironmentVariableIsSet(envName))
        return qEnvironmentVariable(envName);
    const auto settings = UserSettings();
    return settings->value(QStringLiteral("Settings/") + settingsKey, defaultValue).toString();
}
