#include "TableStatements.h"

#include <core/data/fibdataset.h>

namespace {

QString UpdateStatement(const QString &table, const QString &key, const QStringList &assigned)
{
    QStringList assignments;
    for (const QString &column : assigned)
        assignments << column + QStringLiteral(" = :") + column;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3").arg(table, assignments.join(QStringLiteral(", ")), key);
}

} // namespace

void SetTableStatements(TFIBDataSet &dataSet, const QString &table, const QString &key,
    const QStringList &columns, const QString &generator, bool withDelete)
{
    const QStringList all = QStringList { key } + columns;
    QStringList values;
    for (const QString &column : all)
        values << u':' + column;
    dataSet.SetInsertSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, all.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    dataSet.SetModifySQL(UpdateStatement(table, key, columns));
    if (withDelete)
        dataSet.SetDeleteSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(table, key));
    dataSet.SetRefreshSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(table, key));
    if (generator.isEmpty())
        return;
    dataSet.SetSequence(generator);
    dataSet.SetSequenceField(key);
    dataSet.SetSequenceMode(TFIBDataSet::OnPost);
}

void WriteKeyOnUpdate(TFIBDataSet &dataSet, const QString &table, const QString &key, const QStringList &columns)
{
    dataSet.SetModifySQL(UpdateStatement(table, key, QStringList { key } + columns));
}
