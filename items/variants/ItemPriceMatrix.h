#pragma once

#include <QString>

class TCSDataSet;

namespace fb {
class Transaction;
}

// The colour x size matrices over an item's barcode rows (ITEMPRICE) as the item
// form and the automatic barcode creation use them.

// Barcode matrix: cells hold the trimmed IT_BARCODE; a cell handed back stores the
// colour and size and, when it differs, the barcode. Only rows valid by today count. A
// barcode typed into a cell goes through AcceptTypedBarcode: another cell's is refused.
void InstallBarcodeMatrixHandlers(TCSDataSet &matrix);

// Price matrix: cells hold IP_PRICE; a cell handed back stores the price.
void InstallPriceMatrixHandlers(TCSDataSet &matrix);

// True when another cell of the matrix (any colour, any size) already holds the
// trimmed barcode; row is 0-based, column 1-based.
bool BarcodeInOtherCell(const TCSDataSet &matrix, int row, int column, const QString &barcode);

// The check of a barcode typed into a cell: refused with the warning "Το BarCode
// είναι ήδη καταχωρημένο σε άλλο Χρώμα / Μέγεθος" (false) when another cell holds it.
bool AcceptTypedBarcode(const TCSDataSet &matrix, int row, int column, const QString &barcode);

// Appends a row for every colour of the palette (COLOR rows of CP_ID in CL_CODE
// order) that is not a row yet; returns the rows added.
int AddPaletteColours(TCSDataSet &matrix, fb::Transaction &transaction, int paletteId);

// Gives every empty cell of the size columns in use a new automatic barcode; the
// matrix's current row is kept. Returns the cells filled.
int FillEmptyCellsWithAutoBarcodes(TCSDataSet &matrix);
