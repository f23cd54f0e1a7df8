#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts a saved branch-update scenario (SYNCHROSET) keeps of the window's
// grids, and the purchase filter of the import row "Αγορές".

// One letter per check box in box order: "T" ticked, "F" clear.
QString ScenarioCheckText(const QList<bool> &checks);
// Sets the boxes from the letters; a box without a letter keeps its state.
void ApplyScenarioCheckText(const QString &text, QList<bool> &checks);

// Each row's filter followed by the character with code 30.
QString ScenarioFilterText(const QStringList &filters);
// The filters back, one per row; rows without a piece get an empty filter.
QStringList ScenarioFilters(const QString &text, int rowCount);

// The series codes of a stored purchase filter " AND DS_CODE IN ('A','B')": the
// parts after the opening bracket, each read as an SQL literal (a doubled quote
// inside is one quote) or, unquoted, as it stands. Empty for an empty filter.
QStringList ParseSeriesFilter(const QString &filter);
// " AND DS_CODE IN (" + the codes as SQL literals, comma-separated + ")"; empty
// when no code is given.
QString BuildSeriesFilter(const QStringList &codes);
