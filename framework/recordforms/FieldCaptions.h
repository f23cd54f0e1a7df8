#pragma once

class QWidget;

// Gives every field of the window's datasets that has no display label of its own the
// caption the window shows it under: its grid column's title (also for the key field
// of a look-up column), or the label of the form row holding its bound control. The
// refusals of the record cycle and of the datasets name fields by their display
// label, so they name them in the window's words ("Ανεπαρκή στοιχεία: Κίνηση").
void LabelFieldsByCaptions(QWidget &window);
