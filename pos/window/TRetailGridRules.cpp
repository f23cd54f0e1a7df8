/*
 * Holds the calculations behind the grid windows as functions that keep no state between calls:
 * results depend on the arguments and, for amounts, on the program's decimal mark. The forms ask
 * here for a line's look, the next column of the cursor, a material's discounted value and the
 * text of an amount. RoundHalfEven also fixes the pixel sizes of the touch keys, so a change to it
 * moves their layout.
 */
#include "TRetailGridRules.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/T_Retail.h>

#include <core/data/displayformat.h>

#include <core/ui/ColorNumber.h>

#include <cmath>
#include <cstring>

int RoundHalfEven(double value)
{
    // Follows the current floating-point rounding mode, by default to the nearest even number: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

TRetailLineStyle RetailLineStyle(qint32 kind, double voidQuantity, const QString &quantityText,
                                 const QString &voidText, bool fiscal, double convertQuantity)
{
    // Later checks override earlier ones: the colour of a quantity to convert wins over that of a
    // void, which wins over that of the kind.
    TRetailLineStyle style;
    switch (kind) {
    case 1:
    case 3: style.Color = ColorFromNumber(255); break;
    case 2: style.Color = ColorFromNumber(0xFF0000); break;
    case 5: style.Color = ColorFromNumber(8421440); break;
    case 6:
        style.Color = ColorFromNumber(0x8000);
        style.Bold = true;
        break;
    case 7: style.Color = ColorFromNumber(33023); break;
    case 8: style.Color = ColorFromNumber(0xFF0080); break;
    case 9: style.Color = ColorFromNumber(3111071); break;
    default: break;
    }
    if (voidQuantity > 0) {
        style.StrikeOut = true;
        // The texts are compared, not the numbers, so the whole line counts as voided when both
        // quantities read the same as formatted.
        if (quantityText == voidText)
            style.Color = ColorFromNumber(255);
    }
    if (fiscal)
        style.Bold = true;
    if (convertQuantity > 0) {
        style.Italic = true;
        style.Color = ColorFromNumber(255);
    }
    return style;
}

QString CardHeaderText(const QString &cardCode, qint32 receiptCounter)
{
    if (cardCode.isEmpty())
        return QString();
    // Five digits are a minimum width: a counter of 99999 gives 100000 in full.
    return cardCode + QStringLiteral(" - ") + QStringLiteral("%1").arg(receiptCounter + 1, 5, 10, QLatin1Char('0'));
}

quint8 GridInputMode(const QString &fieldName, bool payments)
{
    if (payments)
        return fieldName == u"PT_CURRVALUE" ? 6 : 0;
    if (fieldName == u"IT_BARCODE")
        return 1;
    if (fieldName == u"IT_DESC2")
        return 2;
    if (fieldName == u"IS_QUANT")
        return 3;
    if (fieldName == u"IP_PRICE")
        return 4;
    if (fieldName == u"IS_VALUE")
        return 5;
    return 0;
}

int NextEditableColumn(const QList<bool> &editable, int current, bool right, bool wrap, bool realLine, bool &nextRow)
{
    nextRow = false;
    const int count = int(editable.size());
    if (count == 0)
        return current;
    int column = current;
    // Each column is passed at most twice (once each way), so a grid without an
    // editable column ends where it started.
    for (int steps = 0; steps < 2 * count + 2; ++steps) {
        const int next = column + (right ? 1 : -1);
        if (next < 0 || next >= count) {
            if (wrap) {
                column = right ? 0 : count - 1;
                if (right && realLine)
                    nextRow = true;
            } else {
                // Only the direction turns here; the column stays, and the next round steps back
                // from the edge. A single column has nowhere to turn to.
                right = !right;
                if (count == 1)
                    return current;
                continue;
            }
        } else {
            column = next;
        }
        if (editable.at(column))
            return column;
    }
    // A wrap during the failed search may have set the flag, and the cursor stays in its row.
    nextRow = false;
    return current;
}

bool EditableColumnRightOf(const QList<bool> &editable, int current)
{
    for (int column = current + 1; column < editable.size(); ++column) {
        if (editable.at(column))
            return true;
    }
    return false;
}

// A first discount is kept as given. After an earlier one the percent is worked out anew against
// the price: 10 percent on a value of 18 with price 20 leaves 16.20 and gives 19 percent. A price
// of zero gives 0 instead of a division by zero.
TMaterialDiscount ApplyMaterialDiscount(double percent, double value, double price, double previous)
{
    const auto round2 = [](double x) { return RoundToDigits(2, x); };
    TMaterialDiscount result;
    value -= value * percent / 100.0;
    result.Value = round2(value);
    if (previous > 0)
        result.Discount = price > 0 ? round2(100.0 - result.Value * 100.0 / price) : 0.0;
    else
        result.Discount = percent;
    return result;
}

QString GridAmount(int decimals, double value)
{
    // Negative zero compares equal to 0.0 and is replaced, so it prints without a minus.
    const double shown = value == 0.0 ? 0.0 : value;
    return QString::number(shown, 'f', decimals).replace(u'.', ProgramFormatSettings().decimalSeparator);
}

TCardRec ReceiptCard(const T_Retail &engine)
{
    TCardRec card;
    // A raw copy of bytes: Customer must hold at least the size of a TCardRec in the same layout.
    // Changes to the returned card do not reach the receipt.
    std::memcpy(static_cast<void *>(&card), engine.Receipt.StatusRecord().Customer, sizeof card);
    return card;
}
