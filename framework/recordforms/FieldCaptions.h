#pragma once

class QWidget;

// Gives every field of the window's datasets that has no display label of its own the
// caption the window shows it under: its grid column's title (also for the key field
// of a look-up column; a title that is only the field's name is none), or the label of
// the form row holding its bound control, or the label left of it in a grid of labels
// and controls. The dataset keeps it for the field it makes anew at its next open. The
// refusals of the record cycle and of the datasets name fields by their display label,
// so they name them in the window's words ("Ανεπαρκή στοιχεία: Κίνηση").
void LabelFieldsByCaptions(QWidget &window);
