#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Keeps the user's settings file of a test in a temporary folder while it lives.
class ScopedUserSettings final
{
public:
    ScopedUserSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path()); }
    ~ScopedUserSettings()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    Q_DISABLE_COPY_MOVE(ScopedUserSettings)

private:
    QTemporaryDir m_dir;
};
