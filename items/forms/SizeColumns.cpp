/*
 * Compares sizes with columns by position, then adds the columns still missing, without touching
 * the database.
 */
#include "SizeColumns.h"

TSizeChanges MergeSizeColumns(const QList<TSizeEntry> &sizes, const QStringList &columns)
{
    TSizeChanges changes;
    QStringList kept;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString code = sizes[i].Code.trimmed();
        const bool compared = i < columns.size();
        // Sizes S, M against columns M, S delete both, then append M and S.
        if (code.isEmpty() || (compared && code != columns[i].trimmed()))
            changes.Deleted.append(sizes[i].Id);
        else
            kept.append(code);
    }
    for (const QString &column : columns) {
        const QString code = column.trimmed();
        if (code.isEmpty() || kept.contains(code))
            continue;
        // Remembered so a repeated column is appended once.
        kept.append(code);
        changes.Added.append(code);
    }
    return changes;
}
