#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDataSet;

// The reports' print-destination dialog, shown modally over the rows of data
// with a title; the reports fill it at start-up.
using TPrintDestinationDialog = std::function<void(TDataSet &data, const QString &title, QWidget *parent)>;

TPrintDestinationDialog &PrintDestinationDialog();

// Shows the print-destination dialog over data; until the reports have filled it,
// says that printing is not available yet.
void ShowPrintDestination(TDataSet &data, const QString &title, QWidget *parent);
