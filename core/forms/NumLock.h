#pragma once

#include <QByteArray>
#include <QString>

// Switches the keyboard's Num Lock on through the X keyboard extension (XKB) of
// an X11 display. Without an X11 display it does nothing and says so once in the
// debug trace.
class TNumLockSwitch final
{
public:
    // The display to use by name; empty for the session's own (DISPLAY).
    explicit TNumLockSwitch(QByteArray display = QByteArray());

    // True when Num Lock was locked on.
    bool SwitchOn();

private:
    // Traces why nothing was done, the first time only; false.
    bool skipped(const QString &why);

    QByteArray m_display;
    bool m_toldWhySkipped = false;
};

// Switches Num Lock on for the program's session (one switch for the program).
void SetNumLockOn();
