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

// The update of such a dataset that also writes the key: for a key the user types (a code
// that is the row's own key), so that a code changed in place is stored, the row found by its
// old code.
void WriteKeyOnUpdate(TFIBDataSet &dataSet, const QString &table, const QString &key, const QStringList &columns);
