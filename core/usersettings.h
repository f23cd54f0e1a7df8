#pragma once

#include <QString>

#include <memory>

class QSettings;

// The per-user settings file (in place of the registry key
// Software\ORVANTA\Kestrano\Hestova): sections "Settings", "dbase" and the
// window placements.
std::unique_ptr<QSettings> UserSettings();

// A value built into the program that an installation may override (passwords
// and keys among them): the environment variable envName when set, else the key
// in the "Settings" section of the user's settings file, else defaultValue.
// Such values are never logged or shown.
QString ConfiguredValue(const char *envName, const QString &settingsKey, const QString &defaultValue);
