#pragma once

#include "LineImport.h"

#include <QList>
#include <QSet>
#include <QString>

namespace fb {
class Connection;
class Transaction;
}

// The barcodes of the rows that an ITEMPRICE row already holds; read once per
// change of the list (the dialog paints them red and the check refuses them).
QSet<QString> BarcodesInUse(fb::Transaction &transaction, const QList<TNewItemRow> &rows);

// The first row that cannot be created (-1 when every row can): without a
// description, a VAT of an existing VAT row, a code or a barcode, or with a
// barcode in use.
int FirstInvalidNewItem(fb::Transaction &transaction, const QList<TNewItemRow> &rows);

// One failure of the creation run: the row's key (item code or barcode) and why.
struct TItemCreationError
{
    QString Key;
    QString Comment;
};

struct TItemCreationResult
{
    // The run ran and was committed: the items exist.
    bool Committed = false;
    // The failures; when there are any, nothing of the run was kept.
    QList<TItemCreationError> Errors;
};

// Creates the items of the rows (an ITEM row unless an item has the code, an
// ITEMPRICE row unless the barcode exists) in a transaction of its own on the
// connection (read committed, record versions, waiting on locks), independent of
// the document being entered. A run with a failure is rolled back whole and
// returns its errors; an empty list creates nothing and commits nothing. A ledger
// group, stock unit, account or department of 0 or -1 is stored as no value.
TItemCreationResult CreateImportedItems(fb::Connection &connection, const QList<TNewItemRow> &rows);
