#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace fb {
class Query;
class Transaction;
}

// Lines of barcodes (typed files, terminal and store documents) turned into rows of
// the mass-change lists.

// The item that owns a barcode, -1 when no price row has it.
int FindItemByBarcode(fb::Transaction &transaction, const QString &barcode);

// What the lines give: the price rows to list, by IP_ID in order, and the error
// comments ("<line> - Άγνωστο barcode").
struct TBarcodeLineRows
{
    QList<int> PriceRows;
    QStringList Errors;
};

// Each trimmed line's first blank-separated field is a barcode: with allRows every
// price row of its item, else the barcode's price row valid today.
TBarcodeLineRows ReadBarcodeLines(fb::Transaction &transaction, const QStringList &lines, bool allRows);

// The look-up row of a price row (MassLookupListSql with every row): its columns
// by name; empty when there is none.
QVariantMap MassLookupRow(fb::Transaction &transaction, int priceRow);

// The current row of a query, its columns by name (the first of two with one name).
QVariantMap MassRowValues(const fb::Query &query);
