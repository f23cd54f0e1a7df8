#pragma once

#include "LabelDesign.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The label designer's arithmetic: the grip zones and drags of an object, the
// grid, the paper choices and the page turned a quarter.

enum TGripZone : int { GripNone = 0, GripTop = 1, GripBottom = 2, GripLeft = 4, GripRight = 8 };

// The zones under point (in the object) of an object of size: top 0..b, bottom
// h-b..h-1, left 0..b, right w-b..w-1; none of them is inside (a move).
int GripZoneAt(const QPoint &point, const QSize &size, int borders);

// The object's rectangle after the pointer moved by delta with the zones taken
// at the press: an edge follows the pointer, a corner both its edges, inside the
// whole object moves. No side is made smaller than its minimum; the opposite edge
// stays where it is.
QRect DragObject(const QRect &rect, int zones, const QPoint &delta, int minWidth, int minHeight);

// "Στοίχιση στο πλέγμα": left and top cut to whole multiples of 6 pixels.
QPoint SnapToGrid(const QPoint &topLeft);

// The papers of the designer's list: text, then width and length in mm.
struct TLabelPaper
{
    QString Text;
    double Width = 0;
    double Length = 0;
    bool Envelope = false;
};
const QList<TLabelPaper> &LabelPapers();

// A paper choice: width and length whatever the orientation; an envelope also
// sets one column, margins 1, no column gap and the label height to the height
// as placed minus 2 (the width when landscape, else the length).
void ChooseLabelPaper(TLabelPage &page, int paper);

// The orientation changed: width and length swapped and the margins turned a
// quarter (top = old left, bottom = old right, left = old bottom, right = old top).
void TurnLabelPage(TLabelPage &page);

// The defaults of a new design: portrait A4, margins 1, one column, no column
// gap, label height = length - 2; the row gap stays.
void NewLabelPage(TLabelPage &page);

// The label area in pixels at 96 per inch.
QSize LabelAreaSize(const TLabelPage &page);
// A position as the property grid shows it: Trunc(pixels x 25.4 / 96) + "mm".
QString PixelsAsMillimetres(int pixels);
