#pragma once

#include <QList>

// The stack behind every hourglass: a long operation pushes the hourglass and
// pops it in all outcomes, so nested operations give the cursor back in order.
class TMaintCursor final
{
public:
    // Keeps the current cursor and shows the given one.
    void PushCursor(Qt::CursorShape cursor);
    // Shows the cursor kept by the last push; nothing when the stack is empty.
    void PopCursor();
    // The cursor the program shows now.
    Qt::CursorShape Current() const { return m_current; }
    int Depth() const { return static_cast<int>(m_stack.size()); }

private:
    void show(Qt::CursorShape cursor);

    QList<Qt::CursorShape> m_stack;
    Qt::CursorShape m_current = Qt::ArrowCursor;
    // This stack has put an override cursor on the application.
    bool m_overriding = false;
};

// The one stack, from start-up to shutdown.
TMaintCursor &MaintCursor();
