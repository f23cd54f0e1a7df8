#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace fb {
class Transaction;
}

// The trace log of the on-line cash registers (TRACELOG): its purge and the
// two display lines the monitor mirrors the latest event on.

// Deletes the trace rows stamped before now less the given number of days, in
// one unit on the transaction; false (and nothing deleted) on a failure.
bool PurgeTraceLog(fb::Transaction &transaction, int days, const QDateTime &now);

// The monitor's two lines for the latest trace row: a sale line shows its
// description (the comment after the item code) and its quantity and value, a
// receipt end its total; any other code leaves the lines as they are.
struct TTraceLines
{
    QString Line1;
    QString Line2;
};
void UpdateTraceLines(TTraceLines &lines, qint32 code, const QString &comment, double quantity, double value);

// The text of an event code of the trace log; empty for a code without one.
QString TraceEventText(qint32 code);
