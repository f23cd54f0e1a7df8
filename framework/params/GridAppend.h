#pragma once

class TDataSet;
class TDBGrid;

// A new row is added to dataSet when the user moves down past the last row of grid
// (or presses Down in an empty grid), as the period and computer lists expect.
void InstallGridAppend(TDBGrid *grid, TDataSet *dataSet);
