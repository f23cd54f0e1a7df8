/*
 * Finds the close button by describing the title bar to the window's style and asking it for the
 * button's rectangle.
 */
#include "MdiCloseButton.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

QRect MdiCloseButtonRect(const QMdiSubWindow &window)
{
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window.windowFlags();
    option.titleBarState = window.windowState();
    // Must follow initFrom(), which sets the rectangle to the whole widget; the title bar is just
    // the strip along the top.
    option.rect = QRect(0, 0, window.width(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window));
    return window.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, &window);
}
