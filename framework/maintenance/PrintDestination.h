#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDataSet;

// The destinations of the print-destination dialog's list that a caller may
// choose itself; Ask shows the dialog and lets the user choose.
enum class TPrintDestination : int { Ask = -1, Graphic = 0, Excel = 2 };

// The reports' print-destination dialog over the rows of data with a title: with
// Ask shown modally, otherwise the destination chosen and its preview action run.
// The reports fill it at start-up.
using TPrintDestinationDialog =
    std::function<void(TDataSet &data, const QString &title, QWidget *parent, TPrintDestination destination)>;

TPrintDestinationDialog &PrintDestinationDialog();

// Shows the print-destination dialog over data (Ask), or runs the preview action of
// the destination given; until the reports have filled the dialog, says that
// printing is not available yet and returns false.
bool ShowPrintDestination(TDataSet &data, const QString &title, QWidget *parent,
                          TPrintDestination destination = TPrintDestination::Ask);

// Runs the preview action of a destination over data; false, with nothing shown,
// until the reports have filled the dialog (the caller then does without it).
bool PreviewPrintDestination(TDataSet &data, const QString &title, TPrintDestination destination, QWidget *parent);
