#pragma once

#include <QList>
#include <QString>

namespace fb {
class Transaction;
}

// One of the six main tables that the table-fill and table-clear windows show.
struct TMaintTable
{
    QString table;
    QString caption;
};

// A counted table: its display name and its number of rows.
struct TTableCount
{
    QString caption;
    qint64 rows = 0;
};

// ITEM, ITEMPRICE, RECEIPT, ITEMSALE, PAYMENT and ACCOUNT with their Greek names, in that order.
QList<TMaintTable> MaintenanceTables();

// Counts the rows of every table of MaintenanceTables(), in order, on transaction.
QList<TTableCount> CountMaintenanceTables(fb::Transaction &transaction);
