#pragma once

#include <QString>
#include <QStringList>

class TFIBDataSet;

// The insert, update, delete and refresh statements of a dataset over one table
// keyed by one column: the key and columns are written as named, the update and
// delete find the row by the key's old value, the refresh reads every column of
// the row. With a generator, a new row's key is drawn from it when the row is
// posted. Only constant identifiers of the program go in; never outside input.
void SetTableStatements(TFIBDataSet &dataSet, const QString &table, const QString &key,
    const QStringList &columns, const QString &generator = QString(), bool withDelete = true);

// The statements of a dataset over a table without a key, whose rows may leave a column empty
// or repeat another row: every column is written, and the update, delete and refresh find the
// row by all its values (empty as empty), one row of identical ones.
void SetKeylessStatements(TFIBDataSet &dataSet, const QString &table, const QStringList &columns);
