#pragma once

#include <QString>

class TDBGrid;

// Plays script into grid as a clerk types it, 30 ms a key through the event loop. Besides
// the keys TPacedInput knows, {@r.FIELD} clicks row r's cell of FIELD (L: the last row;
// the cell is scrolled into sight first; B: the grid's empty area under the last row, in
// FIELD's column) and {Del} deletes the current row through the
// "MenuDeleteDetail" command of the grid's window.
void PlayGridScript(TDBGrid &grid, const QString &script);
