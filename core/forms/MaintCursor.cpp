/*
 * Keeps a stack of cursor shapes while holding at most one override cursor of its own on the
 * application.
 */
#include "MaintCursor.h"

#include <QCursor>
#include <QGuiApplication>

void TMaintCursor::PushCursor(Qt::CursorShape cursor)
{
    m_stack.append(m_current);
    show(cursor);
}

void TMaintCursor::PopCursor()
{
    if (m_stack.isEmpty())
        return;
    show(m_stack.takeLast());
}

void TMaintCursor::show(Qt::CursorShape cursor)
{
    m_current = cursor;
    if (cursor == Qt::ArrowCursor) {
        // Restoring only its own override leaves one set elsewhere alone.
        if (m_overriding)
            QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
    } else if (m_overriding) {
        // Replacing the shape avoids stacking a second override in Qt.
        QGuiApplication::changeOverrideCursor(QCursor(cursor));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursor));
        m_overriding = true;
    }
}

TMaintCursor &MaintCursor()
{
    static TMaintCursor stack;
    return stack;
}
