#pragma once

#include <QRect>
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
    // The size and position it goes back to from maximised or minimised are
    // normalGeometry when given, else the window's own normal geometry.
    void SavePlacement(const QWidget *window, const QRect &normalGeometry = QRect()) const;
    // Puts window where it was stored, at least its minimum size and inside
    // bounds (in the coordinates of its parent, or of the screen for a top-level
    // window); false when nothing is stored.
    bool RestorePlacement(QWidget *window, const QRect &bounds) const;
    // Forgets the stored placement.
    void ErasePlacement() const;

private:
    QString group() const;
};
