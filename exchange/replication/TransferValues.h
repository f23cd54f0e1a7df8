#pragma once

#include <QString>
#include <QVariant>

class TTRec;

namespace fb {
class DatabaseError;
} // namespace fb

// Helpers of the transfer engine over the values it moves between databases.

// Whether two column values are the same: nulls equal each other only, numbers
// compare as numbers whatever their type, everything else as it stands.
bool SameTransferValue(const QVariant &a, const QVariant &b);
// A value that leaves a reference unresolved: null, or a number equal to 0.
bool IsZeroTransferValue(const QVariant &value);
// The value as the announcements and error messages quote it.
QString TransferValueText(const QVariant &value);
// The second message after a failed insert, update or lookup: the text for the
// error code with the caption and name of the field the server names, when it is
// a field of the table; the server's message otherwise.
QString DatabaseErrorText(const fb::DatabaseError &error, const TTRec &table);
// The field a database message names: the word after "column", else after
// "Field"; empty when there is none.
QString FieldNamedByDatabaseMessage(const QString &message);
