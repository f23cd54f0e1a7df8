/*
 * Stores a window's state, position and size in one settings group per IniSection and puts them
 * back within given bounds. An empty IniSection makes saving, restoring and erasing do nothing.
 * Active is not read here, so callers have to honour it.
 */
#include "FormStorage.h"

#include <core/usersettings.h>

#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace {

enum PlacementState { Normal = 0, Minimized = 1, Maximized = 2 };

} // namespace

QString TFormStorage::group() const
{
    return QStringLiteral("Settings/") + IniSection;
}

void TFormStorage::SavePlacement(const QWidget *window, const QRect &normalGeometry) const
{
    if (IniSection.isEmpty())
        return;
    const auto settings = UserSettings();
    settings->beginGroup(group());
    const PlacementState state = window->isMaximized() ? Maximized : window->isMinimized() ? Minimized : Normal;
    settings->setValue(QStringLiteral("State"), static_cast<int>(state));
    // A maximised or minimised window's current geometry is not the one it returns to. The
    // window's own normal geometry is the fallback and has meaning only for a top-level window.
    QRect rect = state == Normal ? window->geometry() : normalGeometry;
    if (!rect.isValid() && window->isWindow())
        rect = window->normalGeometry();
    // Without a valid rectangle only the state is written, and a position stored earlier remains.
    if (rect.isValid()) {
        settings->setValue(QStringLiteral("Left"), rect.left());
        settings->setValue(QStringLiteral("Top"), rect.top());
        settings->setValue(QStringLiteral("Width"), rect.width());
        settings->setValue(QStringLiteral("Height"), rect.height());
    }
}

bool TFormStorage::RestorePlacement(QWidget *window, const QRect &bounds) const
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
    // The bounds are applied last and win over the minimum size. That also keeps each upper limit
    // below from falling under its lower one: in bounds 1000 wide from 0, a 400 wide window stored
    // at 900 moves to 600.
    const QSize size = QSize(width, height).expandedTo(window->minimumSize()).boundedTo(bounds.size());
    const int left = std::clamp(settings->value(QStringLiteral("Left")).toInt(), bounds.left(),
                                bounds.left() + bounds.width() - size.width());
    const int top = std::clamp(settings->value(QStringLiteral("Top")).toInt(), bounds.top(),
                               bounds.top() + bounds.height() - size.height());
    // The geometry is set before the state, so a maximised window has this rectangle to go back
    // to.
    window->setGeometry(QRect(QPoint(left, top), size));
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
