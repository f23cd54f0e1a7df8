#pragma once

#include <pos/engine/RetailRecords.h>

#include <QColor>
#include <QList>
#include <QString>

class T_Retail;

// What the grid sales window computes without a widget: line styles, the card
// text of the header, the column cursor's steps and the discount spread over the
// materials of a line.

// Rounds to the nearest whole number, halves to the even one.
int RoundHalfEven(double value);

// How a sale line is drawn: colour (invalid: the grid's own) and font styles.
struct TRetailLineStyle
{
    QColor Color;
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
};

// The style of a sale line of kind drawn in the sales grid: the kind's colour,
// struck out when voided (red when the quantity texts are equal: the whole line
// voided), bold when fiscal, italic and red when it still holds a quantity to
// convert.
TRetailLineStyle RetailLineStyle(qint32 kind, double voidQuantity, const QString &quantityText,
                                 const QString &voidText, bool fiscal, double convertQuantity);

// The card of the header: "<code> - 00042" for a receipt counter of 41; empty without a code.
QString CardHeaderText(const QString &cardCode, qint32 receiptCounter);

// The engine's input mode of a grid column: 1 barcode, 2 description, 3 quantity,
// 4 price, 5 value in the sales grid, 6 the typed amount in the payment grid, else 0.
quint8 GridInputMode(const QString &fieldName, bool payments);

// One move of the column cursor over columns whose editable flags are given: a
// step in the direction, then on over read-only columns. At an edge: with wrap,
// the first (right) or last (left) column, and the next row (nextRow set) when
// moving right on a real line; without wrap the direction turns. The column
// reached; current when no editable column is found.
int NextEditableColumn(const QList<bool> &editable, int current, bool right, bool wrap, bool realLine,
                       bool &nextRow);

// True when a column right of current may be edited (Enter moves there rather than ending the line).
bool EditableColumnRightOf(const QList<bool> &editable, int current);

// A discount of percent spread over a material row of value (unit price price,
// present discount previous): the new value and the discount percent to keep.
struct TMaterialDiscount
{
    double Value = 0.0;
    double Discount = 0.0;
};
TMaterialDiscount ApplyMaterialDiscount(double percent, double value, double price, double previous);

// An amount with decimals and the program's decimal mark (that of the grids); zero never shows a sign.
QString GridAmount(int decimals, double value);

// The loyalty card of the engine's open receipt.
TCardRec ReceiptCard(const T_Retail &engine);
