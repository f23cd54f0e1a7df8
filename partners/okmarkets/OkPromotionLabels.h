#pragma once

#include <QString>
#include <QStringList>

class TWorkbookFile;

namespace fb {
class Transaction;
}

// The chain's perforated promotion labels: the rows of its promotions workbook
// (sheet 1 the in-store promotion, sheet 2 the leaflet; no heading row) read as
// label lines, and the values and computed texts of one label.
namespace OkPromotionLabels {

// The character between the fields of a label line.
inline constexpr QChar LineSeparator(char16_t(0x1E));

// The label sizes of column 9.
inline const QString SmallSize = QStringLiteral("Μικρό");
inline const QString MediumSize = QStringLiteral("Μεσαίο");
inline const QString LargeSize = QStringLiteral("Μεγάλο");
inline const QString CoopSize = QStringLiteral("Coop");

// The rows 1 to the last used row of one sheet whose size (column 9, trimmed) is
// wanted, each as the columns 1, 2, 3, 5, 4, 6, 7 and 8 joined by LineSeparator.
// Texts are the cells as they stand; a price (columns 4, 6, 7, 8) is "0" when
// empty, else its number written with the program's decimal separator. A price
// that is negative, not a number or too large leaves its row out, and refused gets
// the refusal naming the file (fileName), the row and the sheet's column. An empty
// size cell keeps the size of the row before: size carries it from one row (and
// sheet) to the next.
QStringList ReadSheetLines(TWorkbookFile &book, int sheet, const QString &wanted, QString &size,
                           const QString &fileName, QStringList &refused);

// The lines of a whole import: sheet 1 when instore, then sheet 2 when leaflet;
// the rows left out are named in refused. A workbook that cannot be read throws
// EWorkbookError.
QStringList ReadWorkbookLines(const QString &fileName, bool instore, bool leaflet, const QString &wanted,
                              QStringList &refused);

// One label of the list.
struct TLabel
{
    QString Code;      // IT_CODE: the supplier code of the item
    QString Desc;      // IT_DESC
    QString StockUnit; // IT_STOCKUNIT
    QString OfferText; // IT_TEXT
    double Price1 = 0;
    double Price2 = 0;
    double Price3 = 0;
    double Price4 = 0;
    QString Text1; // IT_TEXT1
    QString Text3; // IT_TEXT3
};

// A label line read back (trimmed, split at LineSeparator): code, description,
// stock unit, offer text and prices 1 to 4. A price counts as its number when it
// is digits with at most one decimal mark, else as 0.
TLabel ParseLine(const QString &line);

// "Από 1,99€" for price 1 above 0, else empty.
QString FromPriceText(double price1);
// "Αρχ.Τιμή/ΚΙΛ 2,50€" for price 3 above 0, else empty.
QString OriginalUnitPriceText(const QString &stockUnit, double price3);

// True when a price row of the items with the supplier code has a sale line
// dated within the last 180 days.
bool HasRecentSale(fb::Transaction &transaction, const QString &supCode);

} // namespace OkPromotionLabels
