#pragma once

#include "SalesParams.h"

#include <QList>

class QComboBox;
class QLineEdit;

// The two linked drop-downs of a suggested document series: code with
// description, and description alone; choosing in one chooses in the other.
void LinkSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox);
// Fills both with the choices and selects the series seriesId; a stored id that is
// no longer offered shows nothing chosen.
void FillSeriesBoxes(QComboBox *codeBox, QComboBox *nameBox, const QList<TDocSeriesChoice> &choices, int seriesId);
// DS_ID of the chosen series; -1 for "-", storedId when nothing is chosen.
int ChosenSeries(const QComboBox *codeBox, const QList<TDocSeriesChoice> &choices, int storedId = -1);

// Trading-party kinds of the suggested customer and supplier (ACCOUNT.ACC_TYPE).
enum TSuggestedParty { spSupplier = 1, spCustomer = 2 };
// A suggested party's code must name a party of that kind (empty suggests none):
// otherwise the edit takes the focus and the save is refused with the look-up
// message "Δεν βρέθηκαν σχετικές εγγραφές" and the caption.
void CheckSuggestedParty(QLineEdit *edit, TSuggestedParty kind, const QString &caption);
