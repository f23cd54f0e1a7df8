#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

// One row of the item list of the ZUV export.
struct TZuvItemRow
{
    QString Code;     // IT_CODE
    QString Barcode;  // IT_BARCODE of the price row
    QVariant VatId;   // 1 to 5 for the VAT codes Α to Ε, null for any other
    QString Desc;     // IT_DESC of the price row
    int StockUnit = 1;  // 1 piece, 2 weighed
    double Price = 0;
};

// The item list: active items' price rows in force today whose IP_UPDATETIME lies
// between :IPDATE1 and :IPDATE2, in the server's order.
QString ZuvItemSelect();
// The end of a day, 23:59:59.
QDateTime ZuvDayEnd(const QDate &date);

// The rule of the export: a piece item whose code and barcode are digits only and
// at most 14 long, or any weighed item with a 13-character barcode.
bool ZuvItemExported(const TZuvItemRow &row);
// The grid's warning: code or barcode not digits only or longer than 14, or a
// weighed item with a 5- or 7-character barcode.
bool ZuvItemMarked(const TZuvItemRow &row);
// The row's line of "zuv_item.txt", without its CR LF.
QString ZuvItemLine(const TZuvItemRow &row);

enum class TZuvExportResult {
    Nothing,      // no row: an existing file stays as it is
    Written,
    WriteFailed,  // the folder or file could not be written (the old file is gone)
};

// Writes the rows nextRow gives (false: no more) that pass the export rule into
// itemPath + "zuv_item.txt" in code page 1253, every line ended by CR LF.
TZuvExportResult ExportItems(const std::function<bool(TZuvItemRow &row)> &nextRow, const QString &itemPath);
