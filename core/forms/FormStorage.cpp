#include "FormStorage.h"

#include <core/usersettings.h>

#include <QSettings>
#include <QWidget>

namespace {

enum PlacementState { Normal = 0, Minimized = 1, Maximized = 2 };

} // namespace

QString TFormStorage::group() const
{
    return QStringLiteral("Settings/") + IniSection;
}

void TFormStorage::SavePlacement(const QWidget *window) const
{
    if (IniSection.isEmpty())
        return;
    const auto settings = UserSettings();
    settings->beginGroup(group());
    const PlacementState state = window->isMaximized() ? Maximized : window->isMinimized() ? Minimized : Normal;
    settings->setValue(QStringLiteral("State"), static_cast<int>(state));
    if (state == Normal) {
        const QRect rect = window->geometry();
        settings->setValue(QStringLiteral("Left"), rect.left());
        settings->setValue(QStringLiteral("Top"), rect.top());
        settings->setValue(QStringLiteral("Width"), rect.width());
        settings->setValue(QStringLiteral("Height"), rect.height());
    }
}

bool TFormStorage::RestorePlacement(QWidget *window) const
{
    if (IniSection.isEmpty())
        return false;
    const auto settings = UserSettings();
    settings->beginGroup(group());
    if (!settings->contains(QStringLiteral("Width")) || !settings->contains(QStringLiteral("Height")))
        return false;
    const int width = settings->value(QStringLiteral("Width")).toInt();
    const int height = settings->value(QStringLiteral("Height")).toInt();
    if (width <= 0 || height <= 0)
        return false;
    window->setGeometry(settings->value(QStringLiteral("Left")).toInt(), settings->value(QStringLiteral("Top")).toInt(),
                        width, height);
    const int state = settings->value(QStringLiteral("State"), static_cast<int>(Normal)).toInt();
    if (state == Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else if (state == Minimized)
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    return true;
}

void TFormStorage::ErasePlacement() const
{
    if (IniSection.isEmpty())
        return;
    UserSettings()->remove(group());
}
