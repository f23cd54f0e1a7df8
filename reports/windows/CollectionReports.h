#pragma once

#include <QDate>
#include <QList>
#include <QString>

class TdxMemData;

// One collection row as the cash-desk pivot reads it: the payment date, the
// cash position of its document and the collected value.
struct TCashCollection
{
    QDate Date;
    int CashPos = 0;
    double Value = 0;
};

// One cash desk as a pivot column: its position and its description.
struct TCashColumn
{
    int CashPos = 0;
    QString Desc;
};

// Makes the columns DATE, ID0 .. IDn-1 (one per desk, in the given order) and
// TOT of the pivot table; columns made by an earlier run are kept.
void DeclareCashPivot(TdxMemData &table, const QList<TCashColumn> &desks);
// One row per payment date (rows in ascending date): each value goes into the
// column of its desk and into TOT; a value of a position no desk has still
// gives its date a row but fills no column.
void FillCashPivot(TdxMemData &table, const QList<TCashColumn> &desks, const QList<TCashCollection> &rows);
