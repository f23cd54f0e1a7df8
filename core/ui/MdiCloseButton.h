#pragma once

#include <QRect>

class QMdiSubWindow;

// Where the title bar of window draws its close button, in window's own coordinates (empty when it
// draws none): a press there closes the window.
QRect MdiCloseButtonRect(const QMdiSubWindow &window);
