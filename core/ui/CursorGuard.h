#pragma once

#include <core/forms/MaintCursor.h>

// Shows a cursor, the hourglass unless told otherwise, for the guard's lifetime:
// pushed on the program's cursor stack and popped in every outcome.
class TCursorGuard final
{
public:
    explicit TCursorGuard(Qt::CursorShape cursor = Qt::WaitCursor) { MaintCursor().PushCursor(cursor); }
    ~TCursorGuard() { Restore(); }
    TCursorGuard(const TCursorGuard &) = delete;
    TCursorGuard &operator=(const TCursorGuard &) = delete;

    // Gives the previous cursor back before the guard ends, say before a message box.
    void Restore()
    {
        if (m_pushed)
            MaintCursor().PopCursor();
        m_pushed = false;
    }

private:
    bool m_pushed = true;
};
