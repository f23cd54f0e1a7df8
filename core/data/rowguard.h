#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the row guard of a dataset needs to know of one of its change statements:
// the table a plain INSERT ... VALUES, UPDATE ... SET ... WHERE or DELETE FROM ...
// WHERE changes, the columns an UPDATE writes and where its condition lies. Any
// other statement (a procedure, an EXECUTE BLOCK, UPDATE OR INSERT, a select, an
// insert from a select, a change without a condition) is Other: it runs as written.
struct TChangeShape
{
    enum Kind { Other, Insert, Update, Delete };
    Kind kind = Other;
    // The table as the database's metadata names it: upper case unless it was quoted.
    QString Table;
    // The text naming the table and its alias ("GIFT_VOUCHER_BARCODE GVB").
    QString TableClause;
    // UPDATE: the columns the SET list writes, named as the metadata names them, and where
    // each one's item (column = value) stands in the text.
    QStringList SetColumns;
    QList<QPair<qsizetype, qsizetype>> SetSpans;
    // UPDATE, DELETE: the condition's text and what follows it (ROWS, PLAN, ...).
    QString Condition;
    QString Tail;
    // The statement has a RETURNING clause of its own.
    bool Returning = false;
};

TChangeShape ParseChangeStatement(const QString &sql);

// The UPDATE without the items of the SET list that write columns (named as SetColumns
// names them); empty when no item would be left, and sql itself when it is no plain UPDATE.
QString WithoutSetColumns(const QString &sql, const QStringList &columns);
// The UPDATE or DELETE with conditions joined to its own: "WHERE (<own>) AND a AND b".
QString GuardedStatement(const QString &sql, const TChangeShape &shape, const QStringList &conditions);
// The statement with "RETURNING <columns>" at its end.
QString ReturningStatement(const QString &sql, const QStringList &columns);
// Reads the columns of the row the UPDATE or DELETE finds by its own condition, and
// locks it for the transaction: "SELECT <columns> FROM <table> WHERE <own> WITH LOCK".
QString LockedRowStatement(const TChangeShape &shape, const QStringList &columns);
