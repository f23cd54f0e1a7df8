#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One size of a size group, in the group's order.
struct TSizeEntry
{
    int Id = 0;
    QString Code;
};

// What saving a size group's columns changes in its size list.
struct TSizeChanges
{
    // SD_ID of the sizes to delete.
    QList<int> Deleted;
    // Codes of the sizes to append, in column order.
    QStringList Added;
};

// The size list of a group against the texts of its first n size columns
// (columns[i] is column i + 1): a size whose trimmed code is empty, or at a
// position i <= n whose code differs from column i, is deleted; then every
// non-empty column whose code no remaining or appended size has is appended.
// Sizes beyond the n-th are neither compared nor deleted.
TSizeChanges MergeSizeColumns(const QList<TSizeEntry> &sizes, const QStringList &columns);
