#pragma once

#include <QString>

namespace fb {
class Connection;
}

// The highest record version of a table that a run may carry and record as carried:
// every row above `last` up to it was committed when it was read, and the next row
// in version order, if any, is still held by an open transaction. A row gets its
// version when it is written, not when it commits, so a version recorded past such
// a row would make it invisible to every later run. Read in a transaction of its
// own that stops at the first uncommitted row instead of passing over it; without
// an index on the version field any uncommitted row of the table holds the version
// at `last`.
qint64 SettledVersion(
    fb::Connection &connection, const QString &table, const QString &versionField, qint64 last);
