#pragma once

#include <QString>

class QWidget;

// A window's placement (position, size and whether it is maximised or minimised)
// kept in the user's settings under "Settings/<IniSection>". Inactive until a
// window switches it on.
class TFormStorage final
{
public:
    bool Active = false;
    QString IniSection;

    // Stores the placement of window (an MDI child is placed by its sub-window).
    void SavePlacement(const QWidget *window) const;
    // Puts window where it was stored; false when nothing is stored.
    bool RestorePlacement(QWidget *window) const;
    // Forgets the stored placement.
    void ErasePlacement() const;

private:
    QString group() const;
};
