#pragma once

#include "SalesParams.h"

#include <QList>

class QComboBox;

// The two linked drop-downs of a suggested document series: code with
// description, and description alone; choosing in one chooses in the other.
void LinkSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox);
// Fills both with the choices and selects the series seriesId; a stored id that is
// no longer offered shows nothing chosen.
void FillSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox, const QList<TDocSeriesChoice> &choices, int seriesId);
// DS_ID of the chosen series; -1 for "-", storedId when nothing is chosen.
int ChosenSeries(const QComboBox *codeBox, const QList<TDocSeriesChoice> &choices, int storedId = -1);
