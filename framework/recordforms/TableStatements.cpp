/*
 * Composes the insert, update, delete and refresh statements of a dataset from a table name and
 * its column names. One function finds a row by its key, the other by all its column values.
 * Parameters named after a column carry the new value, and those with OLD_ the value before the
 * edit. The names go into the SQL text as they are, so they must be valid identifiers.
 */
#include "TableStatements.h"

#include <core/data/fibdataset.h>

void SetTableStatements(TFIBDataSet &dataSet, const QString &table, const QString &key,
    const QStringList &columns, const QString &generator, bool withDelete)
{
    const QStringList all = QStringList { key } + columns;
    QStringList values;
    for (const QString &column : all)
        values << u':' + column;
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = :") + column;
    dataSet.SetInsertSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, all.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // The key is not among the assignments, so an update leaves it unchanged. For table T, key K
    // and column A this gives UPDATE T SET A = :A WHERE K = :OLD_K.
    dataSet.SetModifySQL(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3")
                             .arg(table, assignments.join(QStringLiteral(", ")), key));
    if (withDelete)
        dataSet.SetDeleteSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(table, key));
    dataSet.SetRefreshSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(table, key));
    if (generator.isEmpty())
        return;
    dataSet.SetSequence(generator);
    dataSet.SetSequenceField(key);
    dataSet.SetSequenceMode(TFIBDataSet::OnPost);
}

void SetKeylessStatements(TFIBDataSet &dataSet, const QString &table, const QStringList &columns)
{
    QStringList values, assignments, oldRow, row;
    for (const QString &column : columns) {
        values << u':' + column;
        assignments << column + QStringLiteral(" = :") + column;
        // IS NOT DISTINCT FROM also matches null with null, where a plain = would never find a row
        // with an empty column.
        oldRow << column + QStringLiteral(" IS NOT DISTINCT FROM :OLD_") + column;
        row << column + QStringLiteral(" IS NOT DISTINCT FROM :") + column;
    }
    // Several rows may hold the same values; ROWS 1 limits an update or delete to one of them.
    const QString oldOne = oldRow.join(QStringLiteral(" AND ")) + QStringLiteral(" ROWS 1");
    dataSet.SetInsertSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    dataSet.SetModifySQL(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments.join(QStringLiteral(", ")), oldOne));
    dataSet.SetDeleteSQL(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, oldOne));
    // Compares with the new values, because after a post the stored row no longer holds the old
    // ones.
    dataSet.SetRefreshSQL(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ROWS 1").arg(table, row.join(QStringLiteral(" AND "))));
}
